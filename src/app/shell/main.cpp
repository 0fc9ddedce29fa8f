#include "app/frame/ClientScrollArea.h"
#include "app/frame/ScreenFit.h"
#include "app/widgets/AppIcon.h"
#include "app/widgets/QtRussianTranslation.h"
#include "app/shell/CommandLine.h"
#include "app/shell/TfrmMain.h"
#include "settings/AppSettings.h"
#include "app/shell/StartupReplay.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>

#include <cstdio>

namespace {

bool answersWithoutWindow(const CommandLine &commandLine)
{
    switch (commandLine.action()) {
    case CommandLine::Action::ShowHelp:
        std::fputs(qUtf8Printable(CommandLine::helpText()), stdout);
        return true;
    case CommandLine::Action::ShowVersion:
        std::printf("dtelemetry %s\n", DTELEMETRY_VERSION);
        return true;
    case CommandLine::Action::Run:
    case CommandLine::Action::Fail:
        break;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication aborts where no display can be opened; --help and --version
    // need none. A command line with Qt's own options in it may not parse yet:
    // it is read again below, once QApplication has taken them out.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (answersWithoutWindow(CommandLine::parse(rawArguments)))
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtelemetry"));
    QApplication::setApplicationVersion(QStringLiteral(DTELEMETRY_VERSION));

    const CommandLine commandLine = CommandLine::parse(QApplication::arguments());
    if (answersWithoutWindow(commandLine))
        return 0;
    if (commandLine.action() == CommandLine::Action::Fail) {
        std::fprintf(stderr, "dtelemetry: %s\nСправка: dtelemetry --help\n",
                     qUtf8Printable(commandLine.errorText()));
        return 2;
    }

    QtRussianTranslation::install(app);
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
    // At a large scale factor the designed window is larger than the screen;
    // its pages then scroll.
    if (ScreenFit::fit(frmMain)) {
        if (auto *area = qobject_cast<ClientScrollArea *>(frmMain.centralWidget()))
            area->keepDesignedSize();
    }
    frmMain.show();
    if (!commandLine.recording().isEmpty())
        StartupReplay::open(frmMain, commandLine.recording());
    return app.exec();
}
