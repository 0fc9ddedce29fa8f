#pragma once

#include <QWidget>

// A one-line label for text that changes often, such as a number and its
// age. Its size hint is the widest text it has shown, so a new text no wider
// than that repaints the label alone and never lays the page out again.
class SteadyLabel : public QWidget
{
    Q_OBJECT
public:
    explicit SteadyLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    // Room for a text not shown yet, measured again in each font the label gets.
    void reserve(const QString &widest);
    const QString &text() const { return m_text; }
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString m_reserved;
    int m_widest = 0; // in the present font
};
