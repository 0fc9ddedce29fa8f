#pragma once

#include <QMetaObject>
#include <QObject>

class PlotsPage;
class ReplaySource;
class WindowFrame;

// The "Графики" page. It shows the current connection as it comes, or a
// replayed recording whole with the replay's position as its cursor once the
// recording is decoded whole; until then, what the replay has played.
class PlotsFeature : public QObject
{
    Q_OBJECT
public:
    explicit PlotsFeature(WindowFrame &frame, QObject *parent = nullptr);

    PlotsPage &page() const { return *m_page; }

private:
    void showReplay(ReplaySource *replay);

    WindowFrame &m_frame;
    PlotsPage *m_page = nullptr; // owned by the page control
    QMetaObject::Connection m_replayCursor;
};
