// Writes the window's icon (AppIcon) as PNG files for the desktop's icon
// theme: exportIcons DIR SIZE... writes DIR/SIZE/dtelemetry.png for each size.
// Run at build time, so the installed icon is always the picture the window draws.

#include "app/widgets/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Painting a pixmap needs a platform plugin, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: exportIcons DIR SIZE...\n", stderr);
        return 2;
    }
    for (const QString &sizeText : arguments.mid(2)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        const QString dir = arguments[1] + QLatin1Char('/') + sizeText;
        const QString file = dir + QStringLiteral("/dtelemetry.png");
        if (!ok || size <= 0 || !QDir().mkpath(dir) || !AppIcon::draw(size).save(file, "PNG")) {
            std::fprintf(stderr, "exportIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
