#pragma once

#include <QDialog>
#include <QRectF>

#include <memory>

class AreaDownload;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

// "Сохранить район для поля": the area on screen at the chosen zooms, its
// tile count first, then the download with progress and a cancel.
class AreaDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    AreaDownloadDialog(const QString &urlTemplate, const QRectF &unitArea, int zoom, QWidget *parent = nullptr);
    ~AreaDownloadDialog() override;

    // The file to write; asked with a file dialog when empty.
    void setTargetFile(const QString &path) { m_path = path; }
    QString statusText() const;

signals:
    // The file is complete (some tiles may have failed): the map may use it.
    void saved(const QString &path);

private:
    void recount();
    void begin();

    QString m_template;
    QRectF m_area;
    QString m_path;
    QSpinBox *m_from;
    QSpinBox *m_to;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_start;
    QPushButton *m_cancel;
    std::unique_ptr<AreaDownload> m_download;
};
