/*
 * Opens a recording by lending the window a chooser that answers with the given path and running
 * its open action once.
 */
#include "app/shell/StartupReplay.h"

#include "app/widgets/OpenFileChooser.h"
#include "app/shell/TfrmMain.h"

namespace {

class GivenFile : public OpenFileChooser
{
public:
    explicit GivenFile(const QString &path) : m_path(path) {}
    std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

} // namespace

void StartupReplay::open(TfrmMain &window, const QString &path)
{
    window.setOpenFileChooser(std::make_unique<GivenFile>(path));
    window.openRecordingClick();
    // Frees the GivenFile; left in place, it would answer later requests with the same path.
    window.setOpenFileChooser(std::make_unique<QFileDialogOpenFileChooser>());
}
