#pragma once

#include <QObject>

class QCheckBox;
class WindowFrame;

// "Сохранять захват (.dtlog)" on the settings page: each connection is
// captured beside the output file, or not at all. The choice is kept.
class CaptureChoice : public QObject
{
    Q_OBJECT
public:
    explicit CaptureChoice(WindowFrame &frame, QObject *parent = nullptr);

private:
    void updateCaptureFolder();

    WindowFrame &m_frame;
    QCheckBox *m_box = nullptr; // owned by the settings page
};
