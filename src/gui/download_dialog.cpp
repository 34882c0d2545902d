/*
 * Shows one prepared HttpDownload: a form naming what is fetched and from where, a status line, a
 * progress bar and a stop button wired to the download's cancel. The constructor builds the
 * widgets and subscribes onProgress to the download's progressed signal. run shows the dialog,
 * starts the transfer, waits in a local event loop for the finished signal, then calls onFinished
 * to show the end state and waits 250 ms in a second loop before hiding. The announced total is
 * kept across progress calls, so a later call with a negative total still measures against the
 * last known size.
 */
#include "download_dialog.h"

#include "validation/http_download.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

// A bold label the user can select with the mouse, so the heading and the address can be copied;
// the object name lets it be found by name.
QLabel* BoldLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* Label(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

DownloadDialog::DownloadDialog(QWidget* parent, const QString& heading, HttpDownload& download)
    : QDialog(parent), m_download(download) {
    setObjectName(QStringLiteral("TForm_GetFileFromHttp"));
    setWindowTitle(QStringLiteral("Pobieranie pliku %1").arg(heading));
    auto* form = new QFormLayout;
    // The stream form: what is fetched instead of a target file.
    auto* what = Label(QStringLiteral("Pobieranie :"), "Label_Pobierz_", this);
    auto* target = BoldLabel(heading, "Label_to", this);
    form->addRow(what, target);
    auto* from = Label(QStringLiteral("Z adresu :"), "Label3", this);
    auto* address = BoldLabel(download.address(), "Label_From", this);
    form->addRow(from, address);
    auto* status = Label(QStringLiteral("Status operacji :"), "Label1", this);
    m_progressText = Label(QStringLiteral("..."), "Label_Progress", this);
    form->addRow(status, m_progressText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setAccessibleName(QStringLiteral("Postęp pobierania"));
    m_progress->setTextVisible(false);

    m_start = new QPushButton(QStringLiteral("&Rozpocznij pobieranie"), this);
    m_start->setObjectName(QStringLiteral("bb_Pobierz"));
    m_start->setDefault(true);
    m_start->hide(); // the caller starts the transfer
    m_stop = new QPushButton(QStringLiteral("&Przerwij ..."), this);
    m_stop->setObjectName(QStringLiteral("bb_Cancel"));
    m_stop->setEnabled(false);
    // The button is enabled only between run starting the transfer and onFinished.
    connect(m_stop, &QPushButton::clicked, &m_download, &HttpDownload::cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    // The height is fixed at the layout's preferred height, so the dialog can only grow sideways.
    setFixedHeight(sizeHint().height());

    connect(&m_download, &HttpDownload::progressed, this, &DownloadDialog::onProgress);
}

void DownloadDialog::onProgress(qint64 done, qint64 total) {
    if (total >= 0)
        m_announced = total;
    // A negative total keeps the last announced one; until any total is known the text shows 0 as
    // the total.
    m_progressText->setText(QStringLiteral("Pobieranie=%1/%2").arg(done).arg(qMax<qint64>(m_announced, 0)));
    if (m_announced > 0) {
        m_progress->setRange(0, 1000);
        // Scaled to thousandths and clamped: 3 of 8 bytes gives 3000 / 8 = 375; a count past the
        // total stays at 1000.
        m_progress->setValue(static_cast<int>(qBound(qint64(0), done * 1000 / m_announced, qint64(1000))));
    } else {
        // A range of 0..0 turns the bar into a busy indicator while no size is known.
        m_progress->setRange(0, 0);
    }
}

void DownloadDialog::onFinished() {
    m_stop->setEnabled(false);
    // Only the text depends on succeeded(); the bar is filled either way.
    m_progressText->setText(m_download.succeeded() ? QStringLiteral("Pobrano") : QStringLiteral("Przerwano"));
    m_progress->setRange(0, 1000);
    m_progress->setValue(1000);
}

void DownloadDialog::run() {
    show();
    raise();
    activateWindow();
    m_stop->setEnabled(true);
    QEventLoop loop;
    connect(&m_download, &HttpDownload::finished, &loop, &QEventLoop::quit);
    m_download.start();
    // A transfer already over after start() needs no wait; a quit called before exec does not stop
    // a later exec, so the loop is entered only while the transfer still runs.
    if (!m_download.isFinished())
        loop.exec();
    onFinished();
    // The end state stays readable for a moment before the dialog goes.
    QEventLoop pause;
    QTimer::singleShot(250, &pause, &QEventLoop::quit);
    pause.exec();
    hide();
}

} // namespace jpkwb::gui
