// Numbers as the callouts say them: the words, and the noun's form after them.

#include "alarms/RussianNumber.h"

#include <QTest>

// Holds the spoken Russian for numbers against fixed phrases, first the bare words, then numbers
// with a unit. The rows sit where the grammar turns: gender, the teens, thousands and the noun's
// three forms. The unit rows call RussianNumber while the table is being built, so withUnits only
// compares two finished strings.
class TestRussianNumber : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void withUnits_data();
    void withUnits();
};

void TestRussianNumber::words_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<bool>("feminine");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << false << "ноль";
    QTest::newRow("1") << qint64(1) << false << "один";
    QTest::newRow("1 feminine") << qint64(1) << true << "одна";
    QTest::newRow("2 feminine") << qint64(2) << true << "две";
    // 11 to 19 are single words, not a ten followed by a unit as in 42.
    QTest::newRow("11") << qint64(11) << false << "одиннадцать";
    QTest::newRow("19") << qint64(19) << false << "девятнадцать";
    QTest::newRow("40") << qint64(40) << false << "сорок";
    QTest::newRow("42") << qint64(42) << false << "сорок два";
    QTest::newRow("120") << qint64(120) << false << "сто двадцать";
    QTest::newRow("255") << qint64(255) << false << "двести пятьдесят пять";
    // "тысяча" is feminine, so its count is too, although the caller asked for masculine.
    QTest::newRow("1000") << qint64(1000) << false << "одна тысяча";
    QTest::newRow("2500") << qint64(2500) << false << "две тысячи пятьсот";
    // The noun follows the last two digits: 11 takes "тысяч", while 21 in the next row takes
    // "тысяча".
    QTest::newRow("11000") << qint64(11000) << false << "одиннадцать тысяч";
    // Both genders in one number: "одна" for the thousands, then "один" in the gender asked for.
    QTest::newRow("21001") << qint64(21001) << false << "двадцать одна тысяча один";
    QTest::newRow("-12") << qint64(-12) << false << "минус двенадцать";
}

void TestRussianNumber::words()
{
    QFETCH(qint64, n);
    QFETCH(bool, feminine);
    QFETCH(QString, expected);
    QCOMPARE(RussianNumber::words(n, feminine ? RussianNumber::Gender::Feminine
                                              : RussianNumber::Gender::Masculine),
             expected);
}

void TestRussianNumber::withUnits_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3.4 V") << RussianNumber::volts(3.4) << "три и четыре десятых вольта";
    QTest::newRow("3.41 V rounds to tenths") << RussianNumber::volts(3.41) << "три и четыре десятых вольта";
    // Rounding must come before the split into whole and tenths: 3.96 becomes 40 tenths, so 4 and
    // 0. Split first, it would be three and ten tenths.
    QTest::newRow("3.96 V rounds up to whole") << RussianNumber::volts(3.96) << "четыре вольта";
    // The whole part is masculine and the tenths feminine: "один", but "одна десятая".
    QTest::newRow("1.1 V") << RussianNumber::volts(1.1) << "один и одна десятая вольта";
    QTest::newRow("12.2 V") << RussianNumber::volts(12.2) << "двенадцать и две десятых вольта";
    // With no tenths the noun agrees with the whole number, "вольт" after 21; after a fraction it
    // is "вольта".
    QTest::newRow("21 V") << RussianNumber::volts(21) << "двадцать один вольт";
    QTest::newRow("1 m") << RussianNumber::metres(1) << "один метр";
    QTest::newRow("3 m") << RussianNumber::metres(3) << "три метра";
    // Ends in 4 like numbers that take "метра", but as a teen it takes "метров"; so does 512
    // below, through its 12.
    QTest::newRow("14 m") << RussianNumber::metres(14) << "четырнадцать метров";
    QTest::newRow("121 m") << RussianNumber::metres(121) << "сто двадцать один метр";
    QTest::newRow("512 m") << RussianNumber::metres(512) << "пятьсот двенадцать метров";
    QTest::newRow("82 %") << RussianNumber::percent(82) << "восемьдесят два процента";
    QTest::newRow("80 %") << RussianNumber::percent(80) << "восемьдесят процентов";
    // Seconds are feminine, so "две" here and "одна" in 21, unlike volts and metres.
    QTest::newRow("2 s") << RussianNumber::seconds(2) << "две секунды";
    QTest::newRow("21 s") << RussianNumber::seconds(21) << "двадцать одна секунда";
}

void TestRussianNumber::withUnits()
{
    QFETCH(QString, said);
    QFETCH(QString, expected);
    QCOMPARE(said, expected);
}

QTEST_GUILESS_MAIN(TestRussianNumber)
#include "tst_RussianNumber.moc"
