#pragma once

#include <QString>

#include <optional>

class QWidget;

// Where the window asks the user for a file to write. Tests answer it without
// a modal dialog.
class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title,
                                                  const QString &startFolder) = 0;
    // The same with a choice of types, "CSV (*.csv);;GPX (*.gpx)"; a name
    // typed without a suffix gets the chosen type's. `selectedFilter`, when
    // given, gets the type chosen, or stays as it is when there was no choice.
    virtual std::optional<QString> chooseExportFile(QWidget *parent, const QString &title,
                                                    const QString &startFolder, const QString &filters,
                                                    QString *selectedFilter = nullptr)
    {
        Q_UNUSED(filters);
        Q_UNUSED(selectedFilter);
        return chooseSaveFile(parent, title, startFolder);
    }
};

// A fresh modal save dialog on every call: empty file name, no filter, no
// default extension, and no question when the file exists.
class QFileDialogSaveFileChooser : public SaveFileChooser
{
public:
    std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title,
                                          const QString &startFolder) override;
    std::optional<QString> chooseExportFile(QWidget *parent, const QString &title, const QString &startFolder,
                                            const QString &filters, QString *selectedFilter = nullptr) override;
};
