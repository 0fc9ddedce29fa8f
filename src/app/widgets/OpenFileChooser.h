#pragma once

#include <QString>

#include <optional>

class QWidget;

// Where the window asks the user for a file to read. Tests answer it without
// a modal dialog.
class OpenFileChooser
{
public:
    virtual ~OpenFileChooser() = default;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseOpenFile(QWidget *parent, const QString &title,
                                                  const QString &startFolder, const QString &filter) = 0;
};

// A fresh modal open dialog on every call.
class QFileDialogOpenFileChooser : public OpenFileChooser
{
public:
    std::optional<QString> chooseOpenFile(QWidget *parent, const QString &title, const QString &startFolder,
                                          const QString &filter) override;
};
