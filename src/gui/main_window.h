#pragma once
// TForm_ImportJPKVAT: the main window of jpkwb.
#include <QMainWindow>

class QTabWidget;

namespace jpkwb::gui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QTabWidget* pageControl() const { return m_pages; }

    static QString programTitle();

private:
    QTabWidget* m_pages = nullptr;
};

} // namespace jpkwb::gui
