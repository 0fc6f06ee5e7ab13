// The annotation layer on an offscreen viewer: the add commands, the mouse selecting, moving, resizing and
// deleting marks, pages, burn-in; and the property dialog writing every field of every kind back (or not).
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestMarksU.h"

#include "imaging/annotate/AnnotationLayerU.h"
#include "imaging/annotate/AnnotationsPropertyDialogU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// TAnnotationCommand is registered as a Qt meta-type so that QTest::addColumn and QFETCH can carry
// it as a column in the data-driven tests.
Q_DECLARE_METATYPE(TAnnotationCommand)

namespace {
// Every viewer in these tests shows a white page of this size. The burn-in test checks that the
// page keeps this size. At 50 % zoom in a 400×300 viewer only part of it is visible, which is why
// the add-command test scrolls.
const QSize PageSize(1000, 800);

// The page is plain white, so any drawn black box can be told apart. Both shownBlack and the
// burn-in pixel checks rely on that.
TDibGraphic whitePage()
{
    QImage page(PageSize, QImage::Format_RGB32);
    page.fill(Qt::white);
    TDibGraphic graphic;
    graphic.AssignImage(page);
    return graphic;
}

// Returns a black box from the kit's factory with its rectangle and page set. The default page is
// 1, which is the page the layer shows after init: onlyTheCurrentPagesMarksShow finds page-1 marks
// drawn before any SetPage call.
TAnnotationMark placedBox(QRect rect, int page = 1)
{
    TAnnotationMark mark = KelNewBlackBoxMark({});
    mark.Rect = rect;
    mark.Page = page;
    return mark;
}

// A missing name is logged with the name before the null pointer is returned and used. A renamed
// widget then shows in the log, not only as a failure.
template<typename T> T* child(QWidget& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        qWarning("no widget %s", qPrintable(name));
    return found;
}

// Types `wanted` into the dialog the way a person would: the fields, the colour, font and picture choosers
// (answered by `dialogs`), the checks and choices of the mark's kind.
void fillDialog(QDialog& dialog, const TAnnotationMark& wanted, TKelScriptedDialogs& dialogs,
                const QString& pictureFile)
{
    // The dialog edits right and bottom as edges, not width and height. For example, the rectangle
    // (12,34,560,78) is typed as top 34, left 12, right 572 and bottom 112.
    const QRect& r = wanted.Rect;
    child<QSpinBox>(dialog, "TopEdit")->setValue(r.top());
    child<QSpinBox>(dialog, "LeftEdit")->setValue(r.left());
    child<QSpinBox>(dialog, "RightEdit")->setValue(r.left() + r.width());
    child<QSpinBox>(dialog, "BottomEdit")->setValue(r.top() + r.height());
    // The answer is queued before the click, because the click opens the colour chooser, which
    // takes the answer then. dialogWritesEveryFieldOnOkOnly checks afterwards that no queued
    // answer was left unused.
    dialogs.answerColor(wanted.Color);
    child<QPushButton>(dialog, "ColorButton")->click();
    child<QCheckBox>(dialog, "VisibleCheck")->setChecked(wanted.Visible);
    // Only the fields of the mark's own kind are touched. Other kinds' widgets may not exist, as
    // dialogShowsTheMarksValues shows with a line having no HighlightCheck, and child would return
    // null for them.
    switch (wanted.Kind) {
    case TMarkKind::Note:
    case TMarkKind::Text: {
        child<QPlainTextEdit>(dialog, "TextEdit")->setPlainText(wanted.Text);
        QFont font(wanted.Font.Name, wanted.Font.Size);
        font.setBold(wanted.Font.Bold);
        font.setItalic(wanted.Font.Italic);
        font.setUnderline(wanted.Font.Underline);
        font.setStrikeOut(wanted.Font.StrikeOut);
        dialogs.answerFont(font);
        child<QPushButton>(dialog, "FontButton")->click();
        break;
    }
    case TMarkKind::Rectangle:
        // For rectangles WidthEdit holds the pen width. For lines the same box holds LineSize.
        child<QSpinBox>(dialog, "WidthEdit")->setValue(wanted.PenWidth);
        child<QCheckBox>(dialog, "HighlightCheck")->setChecked(wanted.Highlight);
        child<QCheckBox>(dialog, "FilledCheck")->setChecked(wanted.Filled);
        break;
    case TMarkKind::Line:
        child<QSpinBox>(dialog, "WidthEdit")->setValue(wanted.LineSize);
        // The radio buttons are named Orientation0 to Orientation3 after the orientation's integer
        // value, which matches the TLineOrientation(code) rows in the data.
        child<QRadioButton>(dialog, QStringLiteral("Orientation%1").arg(int(wanted.Orientation)))->setChecked(true);
        break;
    case TMarkKind::Image:
        // A null picture means the wanted mark has none, so Clear is pressed. Otherwise the
        // picture is saved as PNG to the given path, and that path answers the file chooser that
        // Load opens.
        if (wanted.Picture.isNull()) {
            child<QPushButton>(dialog, "ClearButton")->click();
        } else {
            wanted.Picture.save(pictureFile, "PNG");
            dialogs.answerFile(pictureFile);
            child<QPushButton>(dialog, "LoadButton")->click();
        }
        child<QCheckBox>(dialog, "TransparentCheck")->setChecked(wanted.Transparent);
        break;
    }
}
} // namespace

// Each test gets a fresh viewer and layer from init. The mouse helpers map image points through
// the viewer's geometry, so events land where a person's would at the current zoom and scroll.
class TstAnnotationLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<TImageScrollBox> m_viewer;
    // Members are destroyed in reverse order, so the layer goes before the viewer it draws on.
    // cleanup also resets them in that order explicitly.
    std::unique_ptr<TAnnotationLayer> m_layer;

    QWidget* viewport() { return m_viewer->viewport(); }
    // The mapping goes through the viewer's current geometry, so it follows any scrolling or zoom
    // a test sets before clicking.
    QPoint onScreen(QPointF imagePoint) { return m_viewer->Geometry().ToViewport(imagePoint).toPoint(); }

    void click(QPointF imagePoint)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(imagePoint));
    }

    // The halfway move gives the layer more than one move event during the drag, as a real mouse
    // would. draggingMovesOrResizes still expects a single MarksChanged for the whole drag.
    void drag(QPoint from, QPoint by)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(viewport(), from + by / 2);
        QTest::mouseMove(viewport(), from + by);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, from + by);
    }

private Q_SLOTS:
    // The viewer must be exposed before the tests start, or grabs and synthetic mouse events would
    // not reach a shown viewport.
    void init()
    {
        m_viewer = std::make_unique<TImageScrollBox>();
        m_viewer->resize(400, 300);
        m_viewer->AssignGraphic(whitePage());
        m_viewer->SetZoomPercent(50);
        m_viewer->SetMouseMode(mmAnnotation);
        m_layer = std::make_unique<TAnnotationLayer>(*m_viewer);
        m_layer->SetOverlayVisible(true);
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    }
    void cleanup()
    {
        // Resetting the layer first, then checking for a null overlay, proves the layer takes its
        // overlay off the viewer when destroyed.
        m_layer.reset();
        QCOMPARE(m_viewer->Overlay(), nullptr);
        m_viewer.reset();
    }

    // kind is the mark kind's integer value. fromCorner is the expected rectangle relative to the
    // image point at the view's top-left corner. colour is the stored form given by
    // KelColorToStored.
    void addCommandsPlaceFromTheScrollPosition_data()
    {
        QTest::addColumn<TAnnotationCommand>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("fromCorner"); // counted from the image point at the viewer's corner
        QTest::addColumn<qint64>("colour");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("highlight");
        QTest::newRow("note") << TAnnotationCommand::Note << 1 << QRect(5, 5, 195, 195) << 65535ll << false << false;
        QTest::newRow("black box") << TAnnotationCommand::BlackBox << 2 << QRect(5, 5, 195, 195) << 0ll << true
                                   << false;
        QTest::newRow("highlight") << TAnnotationCommand::Highlight << 2 << QRect(5, 5, 195, 195) << 65280ll << true
                                   << true;
        QTest::newRow("line") << TAnnotationCommand::Line << 3 << QRect(10, 10, 190, 190) << 8388608ll << false
                              << false;
        QTest::newRow("text") << TAnnotationCommand::Text << 4 << QRect(5, 5, 395, 95) << 65535ll << false << false;
        QTest::newRow("image") << TAnnotationCommand::Image << 5 << QRect(10, 10, 190, 190) << 0ll << false << false;
    }
    void addCommandsPlaceFromTheScrollPosition()
    {
        QFETCH(TAnnotationCommand, command);
        QFETCH(int, kind);
        QFETCH(QRect, fromCorner);
        QFETCH(qint64, colour);
        QFETCH(bool, filled);
        QFETCH(bool, highlight);
        // At 50 % a scroll of (40, 30) viewport pixels puts image point (80, 60) at the corner.
        m_viewer->horizontalScrollBar()->setValue(40);
        m_viewer->verticalScrollBar()->setValue(30);
        // The layer is switched to page 2 before adding, so the later Page check shows new marks
        // go on the current page.
        m_layer->SetPage(2);
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);

        // On an empty layer the new mark gets index 0, becomes selected and causes exactly one
        // MarksChanged.
        const int index = m_layer->AddMark(command);

        QCOMPARE(index, 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_layer->Selected(), 0);
        const TAnnotationMark& mark = m_layer->Marks().at(0);
        QCOMPARE(int(mark.Kind), kind);
        // For the note row, (5,5,195,195) moved by the corner point (80,60) gives (85,65,195,195).
        QCOMPARE(mark.Rect, fromCorner.translated(80, 60));
        QCOMPARE(KelColorToStored(mark.Color), colour);
        QCOMPARE(mark.Page, 2);
        QCOMPARE(mark.Tag, TAnnotationMark::NoRow);
        QVERIFY(mark.Visible);
        // Filled, highlight and pen width belong only to rectangle kinds. The false values in the
        // other rows are never checked.
        if (mark.Kind == TMarkKind::Rectangle) {
            QCOMPARE(mark.Filled, filled);
            QCOMPARE(mark.Highlight, highlight);
            QCOMPARE(mark.PenWidth, 4);
        }
    }

    // Each row breaks one precondition: drag mode, rubber-band mode, or no image after Clear.
    void addCommandsNeedAnnotationModeAndAnImage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("image");
        QTest::newRow("drag mode") << int(mmDrag) << true;
        QTest::newRow("selection mode") << int(mmRubberband) << true;
        QTest::newRow("no image") << int(mmAnnotation) << false;
    }
    void addCommandsNeedAnnotationModeAndAnImage()
    {
        QFETCH(int, mode);
        QFETCH(bool, image);
        m_viewer->SetMouseMode(TMouseMode(mode));
        if (!image)
            m_viewer->Clear();
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);

        // Every command must refuse with NoMark. The layer stays empty, emits nothing, and BurnIn
        // reports false with no marks to burn.
        for (auto command : {TAnnotationCommand::Note, TAnnotationCommand::BlackBox, TAnnotationCommand::Highlight,
                             TAnnotationCommand::Line, TAnnotationCommand::Text, TAnnotationCommand::Image})
            QCOMPARE(m_layer->AddMark(command), TAnnotationLayer::NoMark);

        QVERIFY(m_layer->Marks().isEmpty());
        QCOMPARE(changed.size(), 0);
        QVERIFY(!m_layer->BurnIn());
    }

    // Marks: 0 a box at (100,100)-(300,250), 1 a box over its lower right part, 2 a diagonal line across
    // (500,100)-(700,300), 3 a box on page 2 where the first lies.
    void clickSelectsTheTopmostMarkUnderTheMouse_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("selected");
        QTest::newRow("the first box alone") << QPointF(120, 120) << 0;
        // Later marks lie on top, so where boxes 0 and 1 overlap the click picks 1.
        QTest::newRow("where both boxes lie: the later one") << QPointF(280, 230) << 1;
        QTest::newRow("on the line") << QPointF(600, 200) << 2;
        // The point is 4 image pixels beside the line, and the line's hit test still takes it.
        QTest::newRow("beside the line, within its reach") << QPointF(604, 200) << 2;
        // The point (680,120) lies on the rectangle's other diagonal. Getting -1 shows the hit
        // test follows the line's own direction, not its bounding rectangle.
        QTest::newRow("inside the line's rectangle, off the line") << QPointF(680, 120) << -1;
        QTest::newRow("on no mark") << QPointF(900, 700) << -1;
    }
    void clickSelectsTheTopmostMarkUnderTheMouse()
    {
        QFETCH(QPointF, at);
        QFETCH(int, selected);
        TAnnotationMark line = KelNewLineMark({});
        line.Rect = QRect(500, 100, 200, 200);
        // Mark 3 lies on page 2 exactly over mark 0. With page 1 shown, the click at (120,120)
        // must pick 0 even though 3 is later.
        m_layer->SetMarks({placedBox(QRect(100, 100, 200, 150)), placedBox(QRect(250, 200, 100, 100)), line,
                           placedBox(QRect(100, 100, 200, 150), 2)});
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);

        click(at);

        QCOMPARE(m_layer->Selected(), selected);
        QCOMPARE(changed.size(), 0); // a click without moving changes nothing
    }

    // The box (100,100)-(300,250) is selected; the viewer shows 50 %, so 20 viewport pixels are 40 image
    // pixels.
    void draggingMovesOrResizes_data()
    {
        QTest::addColumn<QPointF>("from"); // image point where the drag starts
        QTest::addColumn<QRect>("rect");
        // The drag of (20,10) viewport pixels is (40,20) image pixels. Inside, the whole box moves
        // to (140,120). The bottom-right corner grows it to 240×170. The top-left corner moves to
        // (140,120), shrinking it to 160×130. An edge changes only its own side.
        QTest::newRow("inside: moves") << QPointF(200, 180) << QRect(140, 120, 200, 150);
        QTest::newRow("bottom right corner") << QPointF(300, 250) << QRect(100, 100, 240, 170);
        QTest::newRow("top left corner") << QPointF(100, 100) << QRect(140, 120, 160, 130);
        QTest::newRow("right edge") << QPointF(300, 175) << QRect(100, 100, 240, 150);
        QTest::newRow("top edge") << QPointF(200, 100) << QRect(100, 120, 200, 130);
    }
    void draggingMovesOrResizes()
    {
        QFETCH(QPointF, from);
        QFETCH(QRect, rect);
        // The far second box checks that a drag changes only the selected mark.
        m_layer->SetMarks({placedBox(QRect(100, 100, 200, 150)), placedBox(QRect(600, 500, 50, 50))});
        // The drags start on an already selected mark, whose corners and edges are what the rows
        // grip.
        click(QPointF(150, 150));
        QCOMPARE(m_layer->Selected(), 0);
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);

        drag(onScreen(from), QPoint(20, 10));

        QCOMPARE(m_layer->Marks().at(0).Rect, rect);
        QCOMPARE(m_layer->Marks().at(1).Rect, QRect(600, 500, 50, 50));
        // A drag with two move events still gives one MarksChanged, not one per move.
        QCOMPARE(changed.size(), 1);
    }

    void deleteRemovesTheSelectedMark()
    {
        m_layer->SetMarks({placedBox(QRect(100, 100, 50, 50)), placedBox(QRect(400, 400, 50, 50)),
                           placedBox(QRect(600, 100, 50, 50))});
        // The window must be active for the Delete key to reach it. The first Delete, with nothing
        // selected, removes nothing.
        m_viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_viewer.get()));
        QTest::keyClick(m_viewer.get(), Qt::Key_Delete);
        QCOMPARE(m_layer->Marks().size(), 3); // nothing selected

        click(QPointF(420, 420));
        QCOMPARE(QApplication::focusWidget(), m_viewer.get()); // the key goes where a person's would
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);

        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_layer->Marks().size(), 2);
        QCOMPARE(m_layer->Marks().at(0).Rect.left(), 100);
        QCOMPARE(m_layer->Marks().at(1).Rect.left(), 600);
        // Deleting clears the selection, and the remaining marks keep their order.
        QCOMPARE(m_layer->Selected(), TAnnotationLayer::NoMark);

        // Deleted while it is dragged: the drag ends with the mark, the other marks stay where they are.
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(QPointF(120, 120)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::mouseMove(viewport(), onScreen(QPointF(300, 300)));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(QPointF(300, 300)));
        // After the first delete, the mark at (600,100) sits at index 0. Its unchanged rectangle
        // shows the drag did not carry over to whatever mark took the deleted one's index.
        QCOMPARE(m_layer->Marks().size(), 1);
        QCOMPARE(m_layer->Marks().at(0).Rect, QRect(600, 100, 50, 50));
    }

    void onlyTheCurrentPagesMarksShow()
    {
        const QRect first(100, 100, 100, 100), second(500, 100, 100, 100);
        m_layer->SetMarks({placedBox(first, 1), placedBox(second, 2)});
        // Samples the viewport's grab at the box centre mapped to the screen. At 50 % both centres
        // fall inside the view, so black there means the box is drawn.
        const auto shownBlack = [this](const QRect& box) {
            const QImage shot = viewport()->grab().toImage();
            return shot.pixel(onScreen(QRectF(box).center())) == qRgb(0, 0, 0);
        };

        QVERIFY(shownBlack(first));
        QVERIFY(!shownBlack(second));
        m_layer->SetPage(2);
        QVERIFY(!shownBlack(first));
        QVERIFY(shownBlack(second));
        // Marks of a page not shown are not drawn, and they also cannot be selected.
        click(QRectF(first).center());
        QCOMPARE(m_layer->Selected(), TAnnotationLayer::NoMark);

        // Hiding the overlay hides the current page's marks too and stops clicks selecting them.
        m_layer->SetOverlayVisible(false);
        QVERIFY(!shownBlack(second));
        click(QRectF(second).center());
        QCOMPARE(m_layer->Selected(), TAnnotationLayer::NoMark);
    }

    void burnInDrawsThePagesMarksAndRemovesThem()
    {
        const QRect box(120, 80, 60, 40);
        m_layer->SetPage(2);
        // Only the page-2 box should be burnt. The other two marks must remain, and both must be
        // on page 1, as the loop below checks.
        m_layer->SetMarks({placedBox(box, 2), placedBox(QRect(400, 400, 50, 50), 1), KelNewNoteMark({})});
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);

        QVERIFY(m_layer->BurnIn());

        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_layer->Marks().size(), 2);
        for (const TAnnotationMark& mark : m_layer->Marks())
            QCOMPARE(mark.Page, 1);
        QCOMPARE(m_viewer->Graphic().BitsPerPixel(), 24);
        const QImage page = m_viewer->Graphic().ToImage();
        QCOMPARE(page.size(), PageSize);
        // QRect's bottomRight is inclusive, (179,119) here. Black there and white at (180,120)
        // shows the box fills exactly its rectangle. (420,420) lies in the page-1 box, which must
        // stay unburnt.
        for (const QPoint& p : {box.topLeft(), box.center(), box.bottomRight()})
            QCOMPARE(page.pixel(p), qRgb(0, 0, 0));
        for (const QPoint& p : {box.topLeft() - QPoint(1, 1), box.bottomRight() + QPoint(1, 1), QPoint(420, 420)})
            QCOMPARE(page.pixel(p), qRgb(255, 255, 255));
    }

    void doubleClickEditsTheMarkUnderTheMouse_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void doubleClickEditsTheMarkUnderTheMouse()
    {
        QFETCH(bool, ok);
        const TAnnotationMark before = placedBox(QRect(100, 100, 200, 150));
        m_layer->SetMarks({before, placedBox(QRect(600, 500, 50, 50))});
        TKelScriptedDialogs dialogs;
        // The scripted answer sets Left to 150 and presses OK or Cancel. With the right edge kept
        // at 300, OK gives (150,100,150,150).
        dialogs.answerDialog([ok](QDialog& dialog) {
            child<QSpinBox>(dialog, "LeftEdit")->setValue(150);
            child<QPushButton>(dialog, ok ? "OkButton" : "CancelButton")->click();
            return dialog.result();
        });
        QSignalSpy changed(m_layer.get(), &TAnnotationLayer::MarksChanged);

        // The point (200,200) lies inside mark 0, so its dialog opens and the far box is
        // untouched.
        QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(QPointF(200, 200)));

        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).caption, QStringLiteral("خصائص التعليق"));
        // The check expects each shown entry to record the dialog's caption and, as its text, the
        // dialog's class name.
        QCOMPARE(dialogs.shown.at(0).text, QStringLiteral("TAnnotationsPropertyDialog"));
        QCOMPARE(m_layer->Marks().at(0).Rect, ok ? QRect(150, 100, 150, 150) : before.Rect);
        QCOMPARE(changed.size(), ok ? 1 : 0);
    }

    void dialogWritesEveryFieldOnOkOnly_data()
    {
        QTest::addColumn<TAnnotationMark>("original");
        QTest::addColumn<TAnnotationMark>("wanted");
        QTest::addColumn<bool>("ok");
        // Every kind's row also changes the shared fields (rectangle, colour and visibility), so
        // those are checked for each kind.
        const auto edited = [](TAnnotationMark mark) {
            mark.Rect = QRect(12, 34, 560, 78);
            mark.Color = QColor(10, 200, 30);
            mark.Visible = false;
            return mark;
        };
        // Each variation appears twice. The Cancel rows expect the original mark back unchanged.
        for (bool ok : {true, false}) {
            const char* button = ok ? "OK" : "Cancel";

            TAnnotationMark note = edited(KelNewNoteMark({}));
            note.Text = QStringLiteral("يرجى المراجعة\nقبل التوقيع");
            note.Font = {QStringLiteral("DejaVu Sans"), 16, Qt::black, true, true, false, false};
            QTest::addRow("note, %s", button) << KelNewNoteMark({}) << note << ok;

            TAnnotationMark text = edited(KelNewTextMark({}));
            text.Text = QStringLiteral("سري للغاية");
            text.Font = {QStringLiteral("DejaVu Serif"), 22, Qt::red, false, false, true, true};
            QTest::addRow("text, %s", button) << KelNewTextMark({}) << text << ok;

            TAnnotationMark frame = edited(KelNewHighlightMark({}));
            frame.PenWidth = 9;
            frame.Highlight = false;
            frame.Filled = false;
            QTest::addRow("rectangle, %s", button) << KelNewHighlightMark({}) << frame << ok;

            TAnnotationMark box = edited(KelNewBlackBoxMark({}));
            box.Highlight = true;
            // This row turns a filled black box into a highlight through the dialog's check box
            // alone.
            QTest::addRow("black box made a highlight, %s", button) << KelNewBlackBoxMark({}) << box << ok;

            // There is one row per orientation code 0 to 3. Line sizes 6 to 9 make the rows differ
            // in width too.
            for (int code = 0; code < 4; ++code) {
                TAnnotationMark line = edited(KelNewLineMark({}));
                line.LineSize = 6 + code;
                line.Orientation = TLineOrientation(code);
                QTest::addRow("line, orientation %d, %s", code, button) << KelNewLineMark({}) << line << ok;
            }

            TAnnotationMark picture = edited(KelNewImageMark({}));
            picture.Picture = KelStampPicture();
            picture.Transparent = true;
            QTest::addRow("image loaded, %s", button) << KelNewImageMark({}) << picture << ok;

            // The emptied rows start from a mark that has a picture and clear it, so Cancel must
            // keep the picture.
            TAnnotationMark withPicture = KelNewImageMark({});
            withPicture.Picture = KelStampPicture();
            TAnnotationMark emptied = edited(withPicture);
            emptied.Picture = QImage();
            QTest::addRow("image emptied, %s", button) << withPicture << emptied << ok;
        }
    }
    void dialogWritesEveryFieldOnOkOnly()
    {
        QFETCH(TAnnotationMark, original);
        QFETCH(TAnnotationMark, wanted);
        QFETCH(bool, ok);
        QTemporaryDir folder;
        TKelScriptedDialogs dialogs;
        TAnnotationMark mark = original;
        // The dialog is given mark, and the comparisons below read mark after exec. On OK the
        // dialog's values must end up in it; on Cancel it must stay as it was.
        TAnnotationsPropertyDialog dialog(mark);
        dialogs.answerDialog([&](QDialog& shown) {
            fillDialog(shown, wanted, dialogs, folder.filePath(QStringLiteral("stamp.png")));
            child<QPushButton>(shown, ok ? "OkButton" : "CancelButton")->click();
            return shown.result();
        });

        // KelDialogs().exec runs the scripted answer in place of a user and returns the result the
        // button set.
        QCOMPARE(KelDialogs().exec(dialog), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));

        // Every colour, font and file answer fillDialog queued was consumed, so each chooser
        // really opened.
        QCOMPARE(dialogs.unusedAnswers(), 0);
        if (ok)
            KEL_VERIFY_SAME_MARK(mark, wanted);
        else
            KEL_VERIFY_SAME_MARK(mark, original);
    }

    // The file starts with the PNG signature but holds no picture. Load must throw EImageRefused,
    // and even after accept the mark keeps its earlier picture.
    void aDamagedPictureFileLeavesThePicture()
    {
        QTemporaryDir folder;
        const QString damaged = folder.filePath(QStringLiteral("stamp.png"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n not a picture");
        file.close();
        TAnnotationMark mark = KelNewImageMark({});
        mark.Picture = KelStampPicture();
        const TAnnotationMark before = mark;
        TAnnotationsPropertyDialog dialog(mark);
        TKelScriptedDialogs dialogs;
        dialogs.answerFile(damaged);

        QVERIFY_THROWS_EXCEPTION(EImageRefused, child<QPushButton>(dialog, "LoadButton")->click());
        dialog.accept();

        KEL_VERIFY_SAME_MARK(mark, before);
    }

    void dialogShowsTheMarksValues()
    {
        TAnnotationMark line = KelNewLineMark({});
        line.Rect = QRect(7, 8, 90, 100);
        // VerticalFromRight is expected to check Orientation1 below. The rectangle (7,8,90,100)
        // shows as right 97 and bottom 108.
        line.Orientation = TLineOrientation::VerticalFromRight;
        line.LineSize = 11;
        TAnnotationsPropertyDialog dialog(line);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("خصائص التعليق"));
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(child<QSpinBox>(dialog, "TopEdit")->value(), 8);
        QCOMPARE(child<QSpinBox>(dialog, "LeftEdit")->value(), 7);
        QCOMPARE(child<QSpinBox>(dialog, "RightEdit")->value(), 97);
        QCOMPARE(child<QSpinBox>(dialog, "BottomEdit")->value(), 108);
        QCOMPARE(child<QSpinBox>(dialog, "WidthEdit")->value(), 11);
        QVERIFY(child<QRadioButton>(dialog, "Orientation1")->isChecked());
        // The labels are compared in code order, so swapping two radio buttons' texts would fail
        // here.
        const QStringList choices {QStringLiteral("افقي من الأعلى"), QStringLiteral("شاقولي من اليمين"),
                                   QStringLiteral("قطري من اليسار وأعلى إلى اليمين والاسفل"),
                                   QStringLiteral("قطري من اليسار وأسفل إلى اليمين والأعلى")};
        for (int code = 0; code < 4; ++code)
            QCOMPARE(child<QRadioButton>(dialog, QStringLiteral("Orientation%1").arg(code))->text(), choices.at(code));
        QCOMPARE(child<QPushButton>(dialog, "OkButton")->text(), QStringLiteral("موافق"));
        QCOMPARE(child<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("إلغاء"));
        QVERIFY(!dialog.findChild<QCheckBox*>("HighlightCheck")); // one page: the line's
    }

    void screenshots()
    {
        TAnnotationMark note = KelNewNoteMark({});
        note.Rect = QRect(60, 60, 300, 160);
        note.Text = QStringLiteral("يرجى مراجعة هذه الصفحة قبل التوقيع");
        note.Font.Name = QStringLiteral("DejaVu Sans");
        TAnnotationMark line = KelNewLineMark({});
        line.Rect = QRect(420, 80, 300, 200);
        m_layer->SetMarks({note, placedBox(QRect(100, 320, 300, 80)), KelNewHighlightMark(QPoint(420, 300)), line});
        // The point (200,150) lies inside the note (60..360, 60..220), so the screenshot shows it
        // selected.
        click(QPointF(200, 150));
        QVERIFY(KelSaveScreenshot(m_viewer->grab().toImage(), QStringLiteral("annotation-layer.png")));

        TAnnotationsPropertyDialog dialog(note);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(KelSaveScreenshot(dialog.grab().toImage(), QStringLiteral("annotation-properties.png")));
    }
};

KEL_TEST_MAIN(TstAnnotationLayer)
#include "tst_annotation_layer.moc"
