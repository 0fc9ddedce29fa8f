/*
 * Supplies the built-in template and the line-end conversion that templates read from files also
 * go through.
 */
#include "DefaultTemplate.h"

QString DefaultTemplate::editorText()
{
    return QStringLiteral("rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;"
                          "gpslatitude;gpsspeed;gpscourse;\n");
}

QString DefaultTemplate::outputText()
{
    return toOutputText(editorText());
}

QString DefaultTemplate::toOutputText(const QString &editorText)
{
    // Expects bare LFs: an existing CR LF would become CR CR LF.
    return QString(editorText).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
