#pragma once

#include <QWidget>

#include <optional>
#include <vector>

// The cursor line over the plots, as a see-through child widget: moving it
// repaints a strip two pixels wide instead of the plots' whole picture.
class PlotCursorOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit PlotCursorOverlay(QWidget *parent);

    // A vertical line at x through each span's height; none hides it.
    void showAt(std::optional<int> x, const std::vector<QRect> &spans);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLine();

    std::optional<int> m_x;
    std::vector<QRect> m_spans;
};
