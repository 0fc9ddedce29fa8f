#include "app/widgets/ProgressBarPaintCache.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProgressBar>
#include <QSemaphore>
#include <QStyleOption>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

ProgressBarPaintCache::ProgressBarPaintCache(QProgressBar &bar, std::size_t capacity)
    : QObject(&bar), m_bar(bar), m_capacity(std::max<std::size_t>(capacity, 1))
{
    bar.installEventFilter(this);
}

bool ProgressBarPaintCache::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_bar || event->type() != QEvent::Paint)
        return false;
    // A busy bar animates on its own: let the style draw every frame.
    if (m_bar.minimum() == 0 && m_bar.maximum() == 0)
        return false;
    const Look look = currentLook();
    // At a fractional scale the bar sits between device pixels, and a picture
    // drawn on whole pixels would come out shifted.
    if (look.size.isEmpty() || look.pixelRatio != std::floor(look.pixelRatio))
        return false;
    QPainter painter(&m_bar);
    painter.drawPixmap(0, 0, picture(look));
    return true;
}

ProgressBarPaintCache::Look ProgressBarPaintCache::currentLook() const
{
    QStyleOption option;
    option.initFrom(&m_bar);
    Look look;
    look.size = m_bar.size();
    look.pixelRatio = m_bar.devicePixelRatioF();
    look.minimum = m_bar.minimum();
    look.maximum = m_bar.maximum();
    look.value = m_bar.value();
    look.text = m_bar.text();
    look.textVisible = m_bar.isTextVisible();
    look.alignment = int(m_bar.alignment());
    look.orientation = int(m_bar.orientation());
    look.inverted = m_bar.invertedAppearance();
    look.textDirection = int(m_bar.textDirection());
    look.state = int(option.state);
    look.layoutDirection = int(option.direction);
    look.palette = option.palette.cacheKey();
    look.font = m_bar.font().key();
    look.style = m_bar.style();
    return look;
}

namespace {

// QProgressBar fills in its own style option; reached the one legal way.
struct OptionAccess : QProgressBar
{
    static constexpr auto fill = &OptionAccess::initStyleOption;
};

} // namespace

// What QProgressBar's own paint does.
void ProgressBarPaintCache::paintBar(QPainter &painter) const
{
    QStyleOptionProgressBar option;
    (m_bar.*OptionAccess::fill)(&option);
    painter.setPen(m_bar.palette().color(m_bar.foregroundRole()));
    painter.setBackground(m_bar.palette().brush(m_bar.backgroundRole()));
    painter.setFont(m_bar.font());
    painter.setLayoutDirection(m_bar.layoutDirection());
    m_bar.style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, &m_bar);
}

// Drawn on this thread, the raster engine splits the stripes' fill across
// Qt's thread pool, one task per 64 spans: some 30 wake-ups of its threads
// for each new look. So the style's commands are recorded here and played on
// one pool thread, which fills them in one piece. A recorded text comes out
// at another size at a scale of 2, so a bar showing its text is drawn here.
QPixmap ProgressBarPaintCache::draw(QSize size, qreal pixelRatio) const
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    if (m_bar.isTextVisible()) {
        QPainter painter(&image);
        paintBar(painter);
    } else {
        QPicture commands;
        {
            QPainter recorder(&commands);
            paintBar(recorder);
        }
        QSemaphore played;
        QThreadPool::globalInstance()->start([&] {
            {
                QPainter painter(&image);
                commands.play(&painter);
            }
            played.release();
        });
        played.acquire();
    }
    return QPixmap::fromImage(std::move(image));
}

const QPixmap &ProgressBarPaintCache::picture(const Look &look)
{
    const auto found =
        std::find_if(m_looks.begin(), m_looks.end(), [&](const auto &entry) { return entry.first == look; });
    if (found != m_looks.end()) {
        if (found != m_looks.begin())
            std::rotate(m_looks.begin(), found, found + 1);
        return m_looks.front().second;
    }
    QPixmap pixmap = draw(look.size, look.pixelRatio);
    if (m_looks.size() == m_capacity)
        m_looks.pop_back();
    m_looks.emplace_front(look, std::move(pixmap));
    return m_looks.front().second;
}
