#pragma once

class FlightViewPage;
class WindowFrame;

// The "Полёт" page, a window of its own opened from the status bar as
// "Тревоги…" is: the page bar has no room for another tab at the window's
// size, and the pilot wants this page alone on the screen.
class FlightViewFeature
{
public:
    explicit FlightViewFeature(WindowFrame &frame);

    FlightViewPage &page() const { return *m_page; }

private:
    FlightViewPage *m_page = nullptr; // owned by the main window
};
