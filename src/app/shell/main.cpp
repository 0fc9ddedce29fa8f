#include "app/widgets/AppIcon.h"
#include "app/shell/CommandLine.h"
#include "app/shell/TfrmMain.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtelemetry"));
    QApplication::setApplicationVersion(QStringLiteral(DTELEMETRY_VERSION));

    const CommandLine commandLine = CommandLine::parse(QApplication::arguments());
    switch (commandLine.action()) {
    case CommandLine::Action::ShowHelp:
        std::fputs(qUtf8Printable(CommandLine::helpText()), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        std::printf("dtelemetry %s\n", DTELEMETRY_VERSION);
        return 0;
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "dtelemetry: %s\nСправка: dtelemetry --help\n",
                     qUtf8Printable(commandLine.errorText()));
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    QApplication::setWindowIcon(AppIcon::create());
    AppSettings settings;
    TfrmMain frmMain(settings);
    // A simulated receiver started beside the program (see README) shows up
    // under a stable name.
    const QString simulatorLink =
        qEnvironmentVariable("DTELEMETRY_SIM_LINK", QStringLiteral("/tmp/dtelemetry-sim"));
    if (QFileInfo::exists(simulatorLink))
        frmMain.offerPort(simulatorLink);
    if (!commandLine.port().isEmpty())
        frmMain.choosePort(commandLine.port());
    frmMain.show();
    return app.exec();
}
