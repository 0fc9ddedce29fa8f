#pragma once

#include <QLabel>
#include <QString>

class OutputFile;

// The status bar's account of the recording, on every page: the file, its
// records and size; or, in red, why nothing is being recorded.
class RecordingIndicator : public QLabel
{
    Q_OBJECT
public:
    enum class State { Off, Waiting, Recording, Failing };

    explicit RecordingIndicator(QWidget *parent = nullptr);

    // `fileName` is the name the next or current output start uses; `started`
    // says whether the current connection has started its output.
    void refresh(const QString &fileName, bool started, const OutputFile &file);
    State state() const { return m_state; }

signals:
    // Writing has just stopped working; `text` says why.
    void failureStarted(const QString &text);

private:
    void show(State state, const QString &text);

    State m_state = State::Off;
};
