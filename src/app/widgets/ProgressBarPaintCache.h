#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <deque>

class QPainter;
class QProgressBar;

// Paints a progress bar from pictures of the looks it has already had. The
// style draws a bar with thick antialiased stripes, which was a third of the
// window's time on a live link, while a signal bar moves among a few values
// many times a second. The bar's own paint still draws every new look.
class ProgressBarPaintCache : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t DefaultCapacity = 16;

    // Becomes a child of `bar`.
    explicit ProgressBarPaintCache(QProgressBar &bar, std::size_t capacity = DefaultCapacity);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Everything the bar's picture depends on.
    struct Look
    {
        QSize size;
        qreal pixelRatio = 1;
        int minimum = 0;
        int maximum = 0;
        int value = 0;
        QString text;
        bool textVisible = false;
        int alignment = 0;
        int orientation = 0;
        bool inverted = false;
        int textDirection = 0;
        int state = 0;
        int layoutDirection = 0;
        qint64 palette = 0;
        QString font;
        const void *style = nullptr;

        bool operator==(const Look &other) const = default;
    };

    Look currentLook() const;
    const QPixmap &picture(const Look &look);
    void paintBar(QPainter &painter) const;
    QPixmap draw(QSize size, qreal pixelRatio) const;

    QProgressBar &m_bar;
    std::size_t m_capacity;
    std::deque<std::pair<Look, QPixmap>> m_looks; // the latest first
};
