// The main of the GoogleTest binaries: one QCoreApplication for the whole run, so that tests may
// use event loops, QProcess and the network classes without setting one up themselves.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
