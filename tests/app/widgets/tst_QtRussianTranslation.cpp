// Qt's own dialogs speak Russian once the translation is installed.

#include "app/widgets/QtRussianTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestQtRussianTranslation : public QObject
{
    Q_OBJECT

private slots:
    void standardButtonsAndFileDialogInRussian();
};

void TestQtRussianTranslation::standardButtonsAndFileDialogInRussian()
{
    QDialogButtonBox before(QDialogButtonBox::Cancel);
    QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    QVERIFY2(QtRussianTranslation::install(*qApp), "qt6-translations-l10n is not installed");
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));

    // Qt's own file dialog, as on a desktop without a native one.
    QFileDialog dialog(nullptr, QStringLiteral("Укажите файл"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *fileName = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    QVERIFY(fileName);
    QVERIFY2(!fileName->text().contains(QStringLiteral("name"), Qt::CaseInsensitive), qPrintable(fileName->text()));
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

QTEST_MAIN(TestQtRussianTranslation)
#include "tst_QtRussianTranslation.moc"
