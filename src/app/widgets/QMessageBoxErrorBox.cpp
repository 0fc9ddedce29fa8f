#include "app/widgets/QMessageBoxErrorBox.h"

#include <QMessageBox>

void QMessageBoxErrorBox::showError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

void QMessageBoxErrorBox::showWarning(QWidget *parent, const QString &title, const QString &text)
{
    if (!m_warning) {
        m_warning = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        m_warning->setAttribute(Qt::WA_DeleteOnClose);
        m_warning->setWindowModality(Qt::NonModal);
    }
    m_warning->setText(text);
    m_warning->show();
    m_warning->raise();
}
