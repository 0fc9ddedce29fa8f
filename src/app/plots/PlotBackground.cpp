/*
 * Fills the plot's whole viewport with white from the layer named "background", without
 * antialiasing, which a plain rectangle does not need.
 */
#include "app/plots/PlotBackground.h"

PlotBackground::PlotBackground(QCustomPlot *plot) : QCPLayerable(plot, QStringLiteral("background")) {}

void PlotBackground::applyDefaultAntialiasingHint(QCPPainter *painter) const
{
    painter->setAntialiasing(false);
}

void PlotBackground::draw(QCPPainter *painter)
{
    painter->fillRect(mParentPlot->viewport(), Qt::white);
}
