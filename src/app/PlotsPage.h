#pragma once

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class PlotStack;
class QComboBox;
class QLabel;
class QCPPainter;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class SeriesStore;

// The "Графики" page: one to four stacked plots over one time axis, each with
// any series of the store. It follows the newest samples over the last 1, 5
// or 15 minutes or the whole session until the user zooms or drags; "Следить"
// brings that back. A cursor line shows every curve's value under the mouse,
// and a table the visible range's min, max and mean. It redraws on its own
// timer, at most ten times a second, and only when the store or the range changed.
class PlotsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 100;
    static constexpr int MaxPlots = 4;

    explicit PlotsPage(const SeriesStore &store, QWidget *parent = nullptr);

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
    // PNG, or SVG for a name ending in .svg: the plots and the statistics table.
    bool savePicture(const QString &path);

private:
    void buildUi();
    QWidget *buildToolbar();
    QWidget *buildSidePanel();
    void tick();
    void takeNewSeries();
    void applyDefaults();
    void setMembership(const std::array<std::vector<int>, MaxPlots> &membership, int count);
    void showMembershipInChooser();
    void chooserChanged(QTreeWidgetItem *item, int column);
    void plotCountChanged(int count);
    void leaveFollowLive();
    void followToEnd();
    void rebuildPlots();
    void updateStatistics(qint64 t0, qint64 t1);
    void showCursorValues(std::optional<qint64> timeMs);
    std::vector<int> shownSeries() const;
    void paintPicture(QCPPainter &painter, QSize plotSize, QTableWidget &statistics);
    void askAndSavePicture();

    const SeriesStore &m_store;
    PlotStack *m_plots = nullptr;
    QTreeWidget *m_chooser = nullptr;
    QTableWidget *m_statistics = nullptr;
    QLabel *m_cursorLabel = nullptr;
    QSpinBox *m_plotCountBox = nullptr;
    QComboBox *m_windowBox = nullptr;
    QPushButton *m_followButton = nullptr;
    QTimer *m_timer = nullptr;

    std::array<std::vector<int>, MaxPlots> m_membership; // store indices per plot
    int m_plotCount = 1;
    int m_chooserRows = 0;
    bool m_userLayout = false;
    bool m_updatingControls = false;
    bool m_layoutDirty = true;
    bool m_following = true;
    qint64 m_windowMs = 5 * 60 * 1000;
    quint64 m_drawnRevision = 0;
    std::pair<qint64, qint64> m_drawnRange{0, 0};
};
