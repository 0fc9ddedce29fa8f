#pragma once

#include <QObject>

#include <memory>

class LogbookDatabase;
struct LogbookEntry;
class LogbookPage;
class LogbookScanner;
class QPushButton;
class WindowFrame;

// The "Журнал полётов" page, opened from the status bar. The logbook is begun the first
// time the page is shown; from then on the capture folders are scanned in
// the background at each start and after each connection. A double-click
// replays the flight from its start; "Отчёт…" writes its PDF report. A
// radio's log imported from elsewhere is copied beside the logbook first.
class LogbookFeature : public QObject
{
    Q_OBJECT
public:
    explicit LogbookFeature(WindowFrame &frame, QObject *parent = nullptr);
    ~LogbookFeature() override;

    LogbookPage &page() const { return *m_page; }
    void scan();

private:
    void createPage();
    bool openLogbook();
    void replay(const QString &path, qint64 startMs);
    void writeReport(const LogbookEntry &entry);
    void importRadioLog();

    WindowFrame &m_frame;
    LogbookPage *m_page = nullptr;     // a child of the window
    QPushButton *m_button = nullptr;  // in the status bar
    std::unique_ptr<LogbookDatabase> m_database;
    std::unique_ptr<LogbookScanner> m_scanner;
};
