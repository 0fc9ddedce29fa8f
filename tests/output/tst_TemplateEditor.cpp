/*
 * Checks TemplateEditor::toggleEntry, which takes the memo text, a tag and the tick state and
 * returns the new memo text. As the cases show, matches of the tag with its semicolon are removed
 * whatever their letter case, the ends are trimmed, and a ticked tag is then appended. Ticking an
 * entry that is already there therefore moves it to the end instead of doubling it.
 */
#include "output/TemplateEditor.h"

#include <QTest>

namespace {

// The initial template as QPlainTextEdit hands it out.
const QString Initial = QStringLiteral(
    "rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;gpsspeed;"
    "gpscourse;\n");
// Has no newline at the end, unlike Initial, since results come back trimmed.
const QString InitialWithoutTemp1 = QStringLiteral("rssitx;rssirx;a1;a2;temp2;ampere;altitude;rpm;gpsa_"
                                                   "ltitude;gpslongtitude;gpslatitude;gpsspeed;gpscourse;");

} // namespace

class TestTemplateEditor : public QObject
{
    Q_OBJECT

private slots:
    void toggleEntry_data();
    void toggleEntry();
};

void TestTemplateEditor::toggleEntry_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("expected");

    QTest::newRow("clear temp1") << Initial << "temp1" << false << InitialWithoutTemp1;
    QTest::newRow("tick temp1 again")
        << InitialWithoutTemp1 << "temp1" << true << InitialWithoutTemp1 + "temp1;";
    QTest::newRow("A1 matches a1")
        << Initial << "A1" << false
        << QStringLiteral("rssitx;rssirx;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;"
                          "gpslatitude;gpsspeed;gpscourse;");
    // With nothing to remove the text is still trimmed, so the final newline goes.
    QTest::newRow("clear fuel, absent") << Initial << "fuel" << false << Initial.trimmed();
    QTest::newRow("tick fuel") << Initial.trimmed() << "fuel" << true << Initial.trimmed() + "fuel;";
    QTest::newRow("ticked entry moves to the end")
        << QStringLiteral("temp1;rpm;\n") << "temp1" << true << QStringLiteral("rpm;temp1;");
    QTest::newRow("duplicates cleared")
        << QStringLiteral("temp1;rpm;TEMP1;") << "temp1" << false << QStringLiteral("rpm;");
    QTest::newRow("duplicates ticked")
        << QStringLiteral("temp1;rpm;TEMP1;") << "temp1" << true << QStringLiteral("rpm;temp1;");
    // Matching works on plain text, not on whole entries: a1; is cut out of gpsa1; and gps stays.
    QTest::newRow("entry inside a longer word")
        << QStringLiteral("gpsa1;") << "A1" << false << QStringLiteral("gps");
    // Cutting temp1; out of the middle leaves te and mp1;, which join to a new temp1; that is not
    // searched again.
    QTest::newRow("one pass: joined pieces stay")
        << QStringLiteral("tetemp1;mp1;") << "temp1" << false << QStringLiteral("temp1;");
    // The blank lines at the end go before the entry is added, so A1; lands on the last line with
    // text, spelled as the tag was given.
    QTest::newRow("several lines") << QStringLiteral("temp1;\nrpm;\n\n \n") << "A1" << true
                                   << QStringLiteral("temp1;\nrpm;A1;");
    // Removing the first entry leaves a CR LF at the start, which is trimmed like the one at the
    // end.
    QTest::newRow("CR LF lines") << QStringLiteral("temp1;\r\nrpm;\r\n") << "temp1" << false
                                 << QStringLiteral("rpm;");
    QTest::newRow("memo becomes empty") << QStringLiteral("temp1;\n") << "temp1" << false << QString();
    QTest::newRow("control characters trimmed, inner spaces kept")
        << QStringLiteral("\t \x01temp2;  rpm;\x1f ") << "temp1" << false << QStringLiteral("temp2;  rpm;");
    // Only codes up to 32 are trimmed; a no-break space is text.
    QTest::newRow("no-break space kept")
        << QStringLiteral("\u00A0temp2;\u00A0") << "temp1" << false << QStringLiteral("\u00A0temp2;\u00A0");
}

void TestTemplateEditor::toggleEntry()
{
    QFETCH(QString, memo);
    QFETCH(QString, tag);
    QFETCH(bool, ticked);
    QFETCH(QString, expected);

    QCOMPARE(TemplateEditor::toggleEntry(memo, tag, ticked), expected);
}

QTEST_GUILESS_MAIN(TestTemplateEditor)
#include "tst_TemplateEditor.moc"
