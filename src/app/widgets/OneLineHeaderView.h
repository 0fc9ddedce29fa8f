#pragma once

#include <QHeaderView>

// A header whose captions are each one line in the header's font, so its
// thickness does not depend on the captions. QHeaderView measures up to 200
// captions again after every inserted section; with a column per record that
// was a quarter of the window's time on a live link.
class OneLineHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit OneLineHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    mutable QSize m_hint; // measured with sections present; invalid: measure again
};
