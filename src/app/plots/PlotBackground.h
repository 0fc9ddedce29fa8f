#pragma once

#include <qcustomplot.h>

// White under everything on the plot's lowest layer, so its picture buffer is
// opaque and can be copied to the screen instead of blended over a fill.
class PlotBackground : public QCPLayerable
{
    Q_OBJECT
public:
    explicit PlotBackground(QCustomPlot *plot);

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override;
    void draw(QCPPainter *painter) override;
};
