/*
 * Asks for a save path through Qt's file dialog and turns a cancelled dialog into nullopt.
 */
#include "SaveFileChooser.h"

#include <QFileDialog>

std::optional<QString> QFileDialogSaveFileChooser::chooseSaveFile(QWidget *parent, const QString &title,
                                                                  const QString &startFolder)
{
    // An existing file is accepted here without an overwrite question.
    const QString chosen = QFileDialog::getSaveFileName(parent, title, startFolder, QString(), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
