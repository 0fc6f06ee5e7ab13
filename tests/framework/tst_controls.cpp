// The framework's small windows and controls: the notice's slide, the main
// form's keys, the close panel's hit areas, the link label, the splitter's
// grip and the message box through the dialog service.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"

#include "framework/controls/KelClosePanelU.h"
#include "framework/mainform/KelFormU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/controls/KelUrlLblU.h"
#include "framework/controls/VyMsgU.h"
#include "framework/controls/VyPopInform.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

// No database is used: the pure helpers (key outcome, focus kind, strip hit, splitter dots, notice
// motion) are checked from data tables, and the widgets through events sent directly to them.
class TestControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On a 1024x768 screen the 116-high notice rests at the available area's bottom minus 116 only
    // when the task bar shortens the bottom (728 - 116 = 612); a bar at the top or the left leaves
    // the bottom at 768, so the notice rests at 652.
    void noticeRestsAboveABottomTaskBarOnly_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("restingTop");
        const QRect screen(0, 0, 1024, 768);
        QTest::newRow("no task bar") << screen << 768 - 116;
        QTest::newRow("task bar at the bottom") << QRect(0, 0, 1024, 728) << 728 - 116;
        QTest::newRow("task bar at the top") << QRect(0, 40, 1024, 728) << 768 - 116;
        QTest::newRow("task bar on the left") << QRect(60, 0, 964, 768) << 768 - 116;
    }

    // The notice starts just below the screen at x 10, y 768, rises step by step until it rests,
    // then after Leave slides back down to y 768.
    void noticeRestsAboveABottomTaskBarOnly()
    {
        QFETCH(QRect, available);
        QFETCH(int, restingTop);
        TKelNoticeMotion motion;
        motion.Start(QRect(0, 0, 1024, 768), available, QSize(211, 116));
        QCOMPARE(motion.Position(), QPoint(10, 768));
        while (motion.phase() == TKelNoticeMotion::Phase::Rising)
            motion.Step();
        QCOMPARE(motion.phase(), TKelNoticeMotion::Phase::Resting);
        QCOMPARE(motion.Position().y(), restingTop);
        motion.Leave();
        while (motion.phase() == TKelNoticeMotion::Phase::Leaving)
            motion.Step();
        QCOMPARE(motion.Position().y(), 768);
    }

    // After 40 steps the first notice has risen; a second ShowNotice moves it lower again (a
    // larger y), sets the Rising phase and replaces both texts.
    void aNewNoticeRestartsTheSlide()
    {
        TFVyPopInform notice;
        notice.ShowNotice(QStringLiteral("إعلام"), QStringLiteral("الأول"), 1, 2000, 1);
        for (int i = 0; i < 40; ++i)
            notice.Motion.Step();
        const int raised = notice.Motion.Position().y();
        notice.ShowNotice(QStringLiteral("خطأ"), QStringLiteral("الثاني"), 1, 2000, 0);
        QVERIFY(notice.Motion.Position().y() > raised);
        QCOMPARE(notice.Motion.phase(), TKelNoticeMotion::Phase::Rising);
        QCOMPARE(notice.Label_Win_Message->text(), QStringLiteral("الثاني"));
        QCOMPARE(notice.Label_Win_Caption->text(), QStringLiteral("خطأ"));
    }

    // With a modal dialog open, the notice lines up with the dialog's frame: x is the frame's left
    // plus 10, and its resting top puts the notice's bottom on the frame's bottom; QTRY_COMPARE
    // waits until the dialog is the active modal widget.
    void noticeRestsAtTheOpenDialog()
    {
        QWidget main;
        main.setGeometry(0, 0, 1200, 900);
        main.show();
        QDialog dialog(&main);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setGeometry(400, 200, 500, 300);
        dialog.show(); // open, as exec would leave it, without waiting
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        TFVyPopInform notice;
        notice.ShowNotice(QStringLiteral("خطأ"), QStringLiteral("تعذر الحفظ"), 1, 8000, 0);
        const QRect frame = dialog.frameGeometry();
        QCOMPARE(notice.Motion.Position().x(), frame.left() + 10);
        QCOMPARE(notice.Motion.RestingTop(), frame.bottom() + 1 - notice.height());
    }

    // A click on the message hides the notice at once and leaves its motion in the Hidden phase.
    void aClickPutsTheNoticeAway()
    {
        TFVyPopInform notice;
        notice.ShowNotice(QStringLiteral("خطأ"), QStringLiteral("تعذر الحفظ"), 1, 8000, 0);
        QVERIFY(notice.isVisible());
        QTest::mouseClick(notice.Label_Win_Message, Qt::LeftButton);
        QVERIFY(!notice.isVisible());
        QCOMPARE(notice.Motion.phase(), TKelNoticeMotion::Phase::Hidden);
    }

    // In a plain edit, Enter and Down move focus forward and Shift+Enter and Up move it back; a
    // button swallows Enter, a grid turns Enter into moving to the next column, and grids, data
    // combos and cell editors get their arrows and Enter unchanged.
    void formKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("outcome");
        using F = TKelFocusKind;
        using O = TKelKeyOutcome;
        QTest::newRow("enter in an edit") << int(Qt::Key_Return) << false << int(F::Other) << int(O::FocusNext);
        QTest::newRow("shift+enter in an edit") << int(Qt::Key_Enter) << true << int(F::Other) << int(O::FocusPrevious);
        QTest::newRow("enter on a button") << int(Qt::Key_Return) << false << int(F::Button) << int(O::Consume);
        QTest::newRow("enter in a grid") << int(Qt::Key_Return) << false << int(F::Grid) << int(O::GridNextColumn);
        QTest::newRow("down in an edit") << int(Qt::Key_Down) << false << int(F::Other) << int(O::FocusNext);
        QTest::newRow("up in an edit") << int(Qt::Key_Up) << false << int(F::Other) << int(O::FocusPrevious);
        QTest::newRow("down in a grid") << int(Qt::Key_Down) << false << int(F::Grid) << int(O::PassOn);
        QTest::newRow("up in a combo") << int(Qt::Key_Up) << false << int(F::DataCombo) << int(O::PassOn);
        QTest::newRow("enter in a cell editor") << int(Qt::Key_Return) << false << int(F::GridEditor) << int(O::PassOn);
        QTest::newRow("down in a cell editor") << int(Qt::Key_Down) << false << int(F::GridEditor) << int(O::PassOn);
        QTest::newRow("a letter") << int(Qt::Key_A) << false << int(F::Other) << int(O::PassOn);
    }

    // Enums are stored as ints in the data columns, so the outcome is cast to int before
    // comparing.
    void formKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, focus);
        QFETCH(int, outcome);
        QCOMPARE(int(KelFormKeyOutcome(key, shift ? Qt::ShiftModifier : Qt::NoModifier, TKelFocusKind(focus))), outcome);
    }

    // A line edit whose parent is a table view's viewport counts as a grid's cell editor; the same
    // kind of edit elsewhere counts as Other.
    void aCellEditorIsKnownByItsGrid()
    {
        QTableView grid;
        QLineEdit cellEditor(grid.viewport());
        QLineEdit plain;
        QCOMPARE(KelFocusKindOf(&grid), TKelFocusKind::Grid);
        QCOMPARE(KelFocusKindOf(&cellEditor), TKelFocusKind::GridEditor);
        QCOMPARE(KelFocusKindOf(&plain), TKelFocusKind::Other);
    }

    // On a 200x100 panel, a top grabber has its strip along the top edge with the close button at
    // its right end (190, 5); a left grabber has its strip down the left edge with the close
    // button at its top (5, 5); points 40 pixels in hit neither.
    void closePanelHits_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("hit");
        using P = TSMGrabberPlace;
        using H = TKelStripHit;
        QTest::newRow("top strip") << int(P::gpTop) << QPoint(50, 5) << int(H::Strip);
        QTest::newRow("top close button") << int(P::gpTop) << QPoint(190, 5) << int(H::CloseButton);
        QTest::newRow("top body") << int(P::gpTop) << QPoint(190, 40) << int(H::None);
        QTest::newRow("left strip") << int(P::gpLeft) << QPoint(5, 80) << int(H::Strip);
        QTest::newRow("left close button") << int(P::gpLeft) << QPoint(5, 5) << int(H::CloseButton);
        QTest::newRow("left body") << int(P::gpLeft) << QPoint(40, 5) << int(H::None);
    }

    void closePanelHits()
    {
        QFETCH(int, place);
        QFETCH(QPoint, point);
        QFETCH(int, hit);
        QCOMPARE(int(KelStripHitAt(point, QSize(200, 100), TSMGrabberPlace(place))), hit);
    }

    // A press on the strip fires OnCaptionClick only; after the panel is shown, a click on the
    // close button fires OnClose once and hides the panel.
    void closePanelPressOnTheStripFiresOnlyCaptionClick()
    {
        TKelClosePanel panel;
        panel.resize(200, 100);
        QSignalSpy caption(&panel, &TKelClosePanel::OnCaptionClick), close(&panel, &TKelClosePanel::OnClose);
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 5));
        QCOMPARE(caption.count(), 1);
        QCOMPARE(close.count(), 0);
        panel.show();
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(195, 5));
        QCOMPARE(close.count(), 1);
        QVERIFY(panel.isHidden());
    }

    // An Auto label is underlined only while the mouse is over it, an Active label is always
    // underlined, and one click emits clicked once.
    void linkLabelFonts()
    {
        TKelURLLabel label(QStringLiteral("  البحث  "));
        label.setLabelType(TLabelType::Auto);
        QVERIFY(!label.font().underline());
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&label, &enter);
        QVERIFY(label.font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&label, &leave);
        QVERIFY(!label.font().underline());
        label.setLabelType(TLabelType::Active);
        QVERIFY(label.font().underline());
        QSignalSpy clicked(&label, &TKelURLLabel::clicked);
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // A 6x400 horizontal splitter draws 21 dots of 2x2 when idle, the first at (2, 194) and each 3
    // pixels below the one before, and 51 dots when hovered, the first starting higher at 188.
    void splitterGrip()
    {
        const QList<QRect> idle = KelSplitterDots(QSize(6, 400), Qt::Horizontal, false);
        const QList<QRect> hovered = KelSplitterDots(QSize(6, 400), Qt::Horizontal, true);
        QCOMPARE(idle.size(), 21);
        QCOMPARE(hovered.size(), 51);
        QCOMPARE(idle.first(), QRect(2, 194, 2, 2));
        QCOMPARE(idle.at(1).top() - idle.first().top(), 3);
        QCOMPARE(hovered.first().top(), 188);
    }

    // ShowMessageBox goes through the dialog service, so the queued answer receives the box, reads
    // its message and accepts it, and the service records one dialog with its caption.
    void messageBoxGoesThroughTheDialogService()
    {
        TKelScriptedDialogs dialogs;
        QString text;
        dialogs.answerDialog([&](QDialog& dialog) {
            text = static_cast<TVyMsg&>(dialog).Label_Win_Message->text();
            return int(QDialog::Accepted);
        });
        TVyMsg::ShowMessageBox(QStringLiteral("تنبيه"), QStringLiteral("نص الرسالة"), 2);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.constFirst().caption, QStringLiteral("تنبيه"));
        QCOMPARE(text, QStringLiteral("نص الرسالة"));
    }
};

// The test class is declared in this .cpp, so its moc output is included at the end.
KEL_TEST_MAIN(TestControls)
#include "tst_controls.moc"
