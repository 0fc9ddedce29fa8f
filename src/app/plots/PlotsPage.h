#pragma once

#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class AppSettings;
class PlotStack;
class QComboBox;
class QLabel;
class QCPPainter;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class RangeCheckReport;
class RangeCheckView;
class SeriesStore;

// The "Графики" page: one to four stacked plots over one time axis, each with
// any series of the store. It follows the newest samples over the last 1, 5
// or 15 minutes or the whole session until the user zooms or drags; "Следить"
// brings that back. A cursor line shows every curve's value under the mouse,
// and a table the visible range's min, max and mean. A second tab shows the
// range check. It redraws on its own timer while shown, at most ten times a
// second, and only when the store or the range changed.
class PlotsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 100;
    static constexpr int MaxPlots = 4;
    static constexpr int StatisticsRowsKept = 8;

    explicit PlotsPage(const SeriesStore &store, QWidget *parent = nullptr);

    // Another store, as when a recording is opened or closed; the choices of
    // plots stay. A whole recording is followed up to the replay's position,
    // and shown whole when it is no longer than the span followed.
    void setSource(const SeriesStore &store, const RangeCheckReport *rangeCheck, bool wholeRecording);
    bool showsWholeRecording() const { return m_wholeRecording; }
    // The replay's position as the cursor, while the mouse is elsewhere.
    void setReplayPosition(std::optional<qint64> timeMs);

    // Reads the choices from settings and writes every later change there
    // ("plots/..."); without settings nothing is kept.
    void useSettings(AppSettings *settings);

    bool isFollowingLive() const { return m_following; }
    void followLive();
    // The span follow-live shows; 0 is the whole session.
    void setLiveWindowMs(qint64 ms);
    qint64 liveWindowMs() const { return m_windowMs; }
    // Shows [t0, t1) ms of the store's clock and leaves follow-live.
    void showRange(qint64 t0, qint64 t1);
    std::pair<qint64, qint64> visibleRange() const;

    // Choices of the user: the defaults stop applying after either.
    void setPlotCount(int count);
    int plotCount() const { return m_plotCount; }
    void setPlotSeries(int plot, const QStringList &ids);
    QStringList plotSeries(int plot) const;

    // What the timer does: takes new series and samples and redraws when anything changed.
    void refresh();
    // PNG, or SVG for a name ending in .svg: the plots and the statistics
    // table, or the range check when its tab is shown.
    bool savePicture(const QString &path);

private:
    using Layout = std::vector<std::vector<int>>; // store indices per shown plot

    void buildUi();
    QWidget *buildToolbar();
    QWidget *buildSidePanel();
    void takeNewSeries();
    void applyDefaults();
    void setChoices(const std::array<QStringList, MaxPlots> &choices, int count, bool byUser);
    Layout resolvedLayout() const;
    void showChoicesInChooser();
    void chooserChanged(QTreeWidgetItem *item, int column);
    void plotCountChanged(int count);
    void leaveFollowLive();
    void followToEnd();
    void updateStatistics(qint64 t0, qint64 t1);
    void fitStatisticsHeight();
    void showCursorValues(std::optional<qint64> timeMs);
    std::vector<int> shownSeries() const;
    void saveSettings() const;
    void askAndSavePicture();

    const SeriesStore *m_store;
    const RangeCheckReport *m_rangeCheck = nullptr;
    AppSettings *m_settings = nullptr;
    QTabWidget *m_tabs = nullptr;
    PlotStack *m_plots = nullptr;
    RangeCheckView *m_rangeView = nullptr;
    QTreeWidget *m_chooser = nullptr;
    QTableWidget *m_statistics = nullptr;
    QLabel *m_cursorLabel = nullptr;
    QSpinBox *m_plotCountBox = nullptr;
    QComboBox *m_windowBox = nullptr;
    QPushButton *m_followButton = nullptr;

    std::array<QStringList, MaxPlots> m_choices; // series ids per plot, those not seen yet included
    Layout m_drawnLayout;
    int m_plotCount = 1;
    int m_chooserRows = 0;
    bool m_userLayout = false;
    bool m_updatingControls = false;
    bool m_following = true;
    bool m_wholeRecording = false;
    std::optional<qint64> m_replayMs;
    qint64 m_windowMs = 5 * 60 * 1000;
    quint64 m_drawnRevision = 0;
    std::pair<qint64, qint64> m_drawnRange{0, 0};
};
