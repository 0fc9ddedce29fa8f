/*
 * Turns the state of an output file into a status bar label. refresh() tests the conditions in
 * order: no name, not started, not open, writes failing, and otherwise recording. The first that
 * holds picks the text and the State; show() then applies both and touches the widget only where
 * something differs.
 */
#include "app/frame/RecordingIndicator.h"

#include "app/widgets/DataSizeText.h"
#include "output/OutputFile.h"

RecordingIndicator::RecordingIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("recordingIndicator"));
    setTextFormat(Qt::PlainText);
    show(State::Off, QStringLiteral("Запись в файл выключена"));
}

void RecordingIndicator::refresh(const QString &fileName, bool started, const OutputFile &file)
{
    if (fileName.isEmpty()) {
        show(State::Off, QStringLiteral("Запись в файл выключена"));
    } else if (!started) {
        show(State::Waiting, QStringLiteral("Запись начнётся при подключении: ") + fileName);
    } else if (!file.isOpen()) {
        // An empty startFailure() gives a general reason, so the text after the colon is not left
        // blank.
        const QString reason = file.startFailure().isEmpty() ? QStringLiteral("файл не открыт") : file.startFailure();
        show(State::Failing, QStringLiteral("Запись не ведётся: ") + reason);
    } else if (file.isFailing()) {
        show(State::Failing, QStringLiteral("Запись не ведётся: ") + file.failureReason() +
                                 QStringLiteral(" (") + file.fileName() + QStringLiteral("), пропущено записей: ") +
                                 QString::number(file.recordsMissedInStreak()));
    } else {
        show(State::Recording, QStringLiteral("Запись: ") + file.fileName() + QStringLiteral(" — записей: ") +
                                   QString::number(file.recordsWritten()) + QStringLiteral(", ") +
                                   DataSizeText::text(file.fileSize()));
    }
}

void RecordingIndicator::show(State state, const QString &text)
{
    // Taken before m_state is overwritten below, so failureStarted goes out on entry into Failing
    // and not again when a growing missed count changes the text.
    const bool newFailure = state == State::Failing && m_state != State::Failing;
    if (state != m_state || styleSheet().isEmpty() != (state != State::Failing))
        setStyleSheet(state == State::Failing ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    m_state = state;
    if (this->text() != text)
        setText(text);
    // Emitted last, so a slot already finds the new state and text in place.
    if (newFailure)
        emit failureStarted(text);
}
