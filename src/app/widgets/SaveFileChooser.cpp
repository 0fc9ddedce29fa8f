#include "app/widgets/SaveFileChooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<QString> QFileDialogSaveFileChooser::chooseSaveFile(QWidget *parent, const QString &title,
                                                                  const QString &startFolder)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, title, startFolder, QString(), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QFileDialogSaveFileChooser::chooseExportFile(QWidget *parent, const QString &title,
                                                                    const QString &startFolder,
                                                                    const QString &filters,
                                                                    QString *selectedFilter)
{
    QString selected;
    QString chosen = QFileDialog::getSaveFileName(parent, title, startFolder, filters, &selected);
    if (chosen.isEmpty())
        return std::nullopt;
    if (selectedFilter)
        *selectedFilter = selected;
    // "GPX (*.gpx)" gives ".gpx".
    const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral("\\*(\\.\\w+)")).match(selected);
    if (QFileInfo(chosen).suffix().isEmpty() && suffix.hasMatch())
        chosen += suffix.captured(1);
    return chosen;
}
