#pragma once

#include <QObject>
#include <QRect>

class QLineEdit;

// The port box keeps its designed 65 px, too narrow for a device path: on its
// edit line a name that does not fit is drawn cut in the middle, its start
// and its end kept ("/dev/…-port0"), whole in the box's tooltip and while it
// is being typed. The edit line stays the form's own.
class PortNameElider : public QObject
{
    Q_OBJECT
public:
    explicit PortNameElider(QLineEdit &edit);

    // The name as drawn now.
    QString shownText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect textRect() const;
    bool cut() const;
    void paintCut();
    void updateToolTip();

    QLineEdit &m_edit;
};
