// The program's message boxes speak its own words on their buttons, whatever Qt's translation says.
#include "KelTestMainU.h"
#include "core/KelDialogsU.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

// Checks that KelCaptionMessageButtons gives each standard message-box button the program's own
// caption. It also checks that the button's icon is removed, including on Yes, where the test sets
// a style icon first to show it gets cleared.
class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageButtonsCarryTheProgramsCaptions_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ok") << int(QMessageBox::Ok) << QStringLiteral("موافق");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("نعم");
        QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("لا");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("إلغاء");
    }

    void messageButtonsCarryTheProgramsCaptions()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QMessageBox box(QMessageBox::Question, QStringLiteral("عنوان"), QStringLiteral("نص"),
                        QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // An icon is put on Yes on purpose, so the isNull check below proves the helper clears
        // icons and does not just find none.
        box.button(QMessageBox::Yes)->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogYesButton));
        KelCaptionMessageButtons(box);
        QAbstractButton* shown = box.button(QMessageBox::StandardButton(button));
        QCOMPARE(shown->text(), caption);
        QVERIFY(shown->icon().isNull());
    }
};

// Builds the test program's main function for this class.
KEL_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
