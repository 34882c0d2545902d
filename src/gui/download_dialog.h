#pragma once
// The download dialog (TForm_GetFileFromHttp) in its stream form: it shows one transfer that the
// caller has prepared — what is fetched, from where, how far it got — and a button that stops it.
// It closes itself a quarter of a second after the transfer has ended.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace jpkwb {
class HttpDownload;
}

namespace jpkwb::gui {

class DownloadDialog : public QDialog {
    Q_OBJECT
public:
    DownloadDialog(QWidget* parent, const QString& heading, HttpDownload& download);

    // Shows the dialog, starts the transfer and returns when it has ended and the dialog is gone.
    void run();

private:
    void onProgress(qint64 done, qint64 total);
    void onFinished();

    HttpDownload& m_download;
    QLabel* m_progressText;
    QProgressBar* m_progress;
    QPushButton* m_start;
    QPushButton* m_stop;
    qint64 m_announced = -1;
};

} // namespace jpkwb::gui
