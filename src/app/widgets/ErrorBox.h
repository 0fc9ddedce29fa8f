#pragma once

class QString;
class QWidget;

// Where the window shows an error that needs the user's attention. Tests
// answer it without a modal box.
class ErrorBox
{
public:
    virtual ~ErrorBox() = default;
    virtual void showError(QWidget *parent, const QString &title, const QString &text) = 0;
    // A warning that must not block the window: the model may be in the air.
    virtual void showWarning(QWidget *parent, const QString &title, const QString &text) = 0;
};
