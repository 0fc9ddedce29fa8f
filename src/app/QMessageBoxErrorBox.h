#pragma once

#include "ErrorBox.h"

// A modal critical message box with an OK button.
class QMessageBoxErrorBox : public ErrorBox
{
public:
    void showError(QWidget *parent, const QString &title, const QString &text) override;
};
