#pragma once

#include <QLabel>

// A one-line label that never widens its layout: a text longer than its room
// is drawn cut short with "…" and read whole in the tooltip. text() stays the
// whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Hides QLabel::setText: through a QLabel pointer the tooltip would not follow.
    void setText(const QString &text);
    // The text as drawn in the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
};
