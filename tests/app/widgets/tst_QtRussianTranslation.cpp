// Qt's own dialogs and buttons speak Russian once the translation is installed.

#include "app/widgets/QtRussianTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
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

    // The file dialog's own texts; a dialog made here would leave its
    // settings behind in the home folder.
    const QString fileName = QCoreApplication::translate("QFileDialog", "File &name:");
    QVERIFY2(fileName != QStringLiteral("File &name:") && !fileName.isEmpty(), qPrintable(fileName));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "All Files (*)"), QStringLiteral("Все файлы (*)"));
}

QTEST_MAIN(TestQtRussianTranslation)
#include "tst_QtRussianTranslation.moc"
