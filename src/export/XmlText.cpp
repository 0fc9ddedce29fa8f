/*
 * Turns text into UTF-8 bytes for XML in one pass, dropping forbidden control characters and
 * writing the five markup characters as entities.
 */
#include "XmlText.h"

QByteArray XmlText::escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        // Control characters other than tab and line ends are not allowed in XML 1.0.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        switch (c.unicode()) {
        case u'&':
            out.append("&amp;");
            break;
        case u'<':
            out.append("&lt;");
            break;
        case u'>':
            out.append("&gt;");
            break;
        // Both quote characters are replaced, so the result fits an attribute value delimited by
        // either one.
        case u'"':
            out.append("&quot;");
            break;
        case u'\'':
            out.append("&apos;");
            break;
        default:
            out.append(QString(c).toUtf8());
        }
    }
    return out;
}
