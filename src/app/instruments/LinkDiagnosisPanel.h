#pragma once

#include "diagnosis/LinkFigures.h"

#include <QGroupBox>

#include <functional>

class QLabel;
class SteadyLabel;

// The link's counters and, when something is wrong, what it looks like and
// what to try. Reads its figures on its own timer while shown, never per byte.
class LinkDiagnosisPanel : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 250;
    using Source = std::function<LinkFigures()>;

    explicit LinkDiagnosisPanel(Source figures, QWidget *parent = nullptr);

    // What the timer does.
    void refresh();
    QString counterText(const char *name) const;
    QString diagnosisText() const;

private:
    SteadyLabel *addCounter(int row, int column, const char *name, const QString &caption,
                            const QString &widest);

    Source m_figures;
    SteadyLabel *m_bytes = nullptr;
    SteadyLabel *m_linkFrames = nullptr;
    SteadyLabel *m_hubFrames = nullptr;
    SteadyLabel *m_badFrames = nullptr;
    SteadyLabel *m_sinceByte = nullptr;
    SteadyLabel *m_sinceFrame = nullptr;
    SteadyLabel *m_doubtful = nullptr;
    QLabel *m_diagnosis = nullptr;
};
