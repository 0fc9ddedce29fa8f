/*
 * showError returns only after the user has closed the dialog.
 */
#include "QMessageBoxErrorBox.h"

#include <QMessageBox>

void QMessageBoxErrorBox::showError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}
