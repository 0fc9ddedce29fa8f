#pragma once

class InstrumentsPage;
class WindowFrame;

// The "Приборы" page, with the link diagnosis on it and its one-line summary
// on the settings page.
class InstrumentsFeature
{
public:
    explicit InstrumentsFeature(WindowFrame &frame);

    InstrumentsPage &page() const { return *m_page; }

private:
    void addLinkDiagnosis(WindowFrame &frame);

    InstrumentsPage *m_page = nullptr; // owned by the page control
};
