#pragma once

#include "diagnosis/LinkFigures.h"

#include <QLabel>

#include <functional>

// The link's fault in one line for the "Настройки" page, empty while the link
// is healthy. Reads its figures on its own timer while shown.
class LinkDiagnosisLine : public QLabel
{
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 250;
    using Source = std::function<LinkFigures()>;

    explicit LinkDiagnosisLine(Source figures, QWidget *parent = nullptr);

    void refresh();

private:
    Source m_figures;
};
