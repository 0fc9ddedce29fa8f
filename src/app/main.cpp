#include "AppIcon.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtelemetry"));
    QApplication::setWindowIcon(AppIcon::create());

    TfrmMain frmMain;
    // A simulated receiver started beside the program (see README) shows up
    // under a stable name.
    const QString simulatorLink =
        qEnvironmentVariable("DTELEMETRY_SIM_LINK", QStringLiteral("/tmp/dtelemetry-sim"));
    if (QFileInfo::exists(simulatorLink))
        frmMain.offerPort(simulatorLink);
    frmMain.show();
    return app.exec();
}
