/*
 * Asks for a file with Qt's static open dialog, which blocks until answered, and turns the empty
 * path of a cancelled dialog into nullopt.
 */
#include "app/widgets/OpenFileChooser.h"

#include <QFileDialog>

std::optional<QString> QFileDialogOpenFileChooser::chooseOpenFile(QWidget *parent, const QString &title,
                                                                  const QString &startFolder,
                                                                  const QString &filter)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, title, startFolder, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
