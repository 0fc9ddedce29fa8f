// SteadyLabel keeps the width of the widest text it has shown, so numbers
// that change do not move the page; a wider text or a larger font must still
// get all the room it needs.

#include "app/widgets/SteadyLabel.h"

#include <QHBoxLayout>
#include <QTest>

class TestSteadyLabel : public QObject
{
    Q_OBJECT

private slots:
    void widthFollowsTheWidestText();
    void reservedRoomFollowsTheFont();
};

void TestSteadyLabel::widthFollowsTheWidestText()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *label = new SteadyLabel;
    layout->addWidget(label);
    layout->addStretch(1);
    const auto advance = [label](const QString &text) {
        return label->fontMetrics().horizontalAdvance(text);
    };

    label->setText(QStringLiteral("7"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(label->sizeHint().width(), advance(QStringLiteral("7")));

    label->setText(QStringLiteral("-1234.5 м"));
    QTRY_VERIFY(label->width() >= advance(QStringLiteral("-1234.5 м")));
    // A narrower number keeps the room, so the row does not jump back and forth.
    label->setText(QStringLiteral("3.2 м"));
    QCOMPARE(label->sizeHint().width(), advance(QStringLiteral("-1234.5 м")));
    QCOMPARE(label->text(), QStringLiteral("3.2 м"));

    // Widths in another font are measured again, from what is shown.
    QFont big = label->font();
    big.setPixelSize(40);
    label->setFont(big);
    QCOMPARE(label->sizeHint().width(), advance(QStringLiteral("3.2 м")));
    QCOMPARE(label->sizeHint().height(), label->fontMetrics().height());
    QTRY_VERIFY(label->width() >= advance(QStringLiteral("3.2 м")) &&
                label->height() >= label->fontMetrics().height());
}

// A text reserved before it is shown keeps its room in a font set later, as the
// window's is after its pages are built.
void TestSteadyLabel::reservedRoomFollowsTheFont()
{
    SteadyLabel label;
    const QString widest = QStringLiteral("000.0 с назад");
    label.reserve(widest);
    label.setText(QStringLiteral("не было"));
    QCOMPARE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(widest));

    QFont big = label.font();
    big.setPixelSize(40);
    label.setFont(big);
    QCOMPARE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(widest));

    // A text wider than the reserved one still gets its room.
    const QString wider = QStringLiteral("1234567.8 с назад");
    label.setText(wider);
    QCOMPARE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(wider));
}

QTEST_MAIN(TestSteadyLabel)
#include "tst_SteadyLabel.moc"
