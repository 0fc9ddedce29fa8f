#pragma once

#include "app/widgets/ErrorBox.h"

#include <QPointer>

class QMessageBox;

// Errors in a modal critical message box with an OK button; warnings in one
// non-modal box, whose text a newer warning replaces.
class QMessageBoxErrorBox : public ErrorBox
{
public:
    void showError(QWidget *parent, const QString &title, const QString &text) override;
    void showWarning(QWidget *parent, const QString &title, const QString &text) override;

private:
    QPointer<QMessageBox> m_warning;
};
