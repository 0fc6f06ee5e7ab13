// The image editor window offscreen on the backend under test: its menu and commands as the person sees
// them, undo, the unsaved-changes question on closing, paste, zoom, pages of a multi-page file, printing,
// and scanning a new page through SANE's test backend.
#include "KelTestMainU.h"
#include "EditorTestRowsU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "tests/imaging/SaneTestConfig.h"

#include "archive/AnnotationStoreU.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/editor/EditorAnnotationsU.h"
#include "archive/editor/RecognisedTextPaneU.h"
#include "archive/export/ExportDialogU.h"
#include "archive/ocr/OcrQueueU.h"
#include "base/KelErrorU.h"
#include "db/KelSequencesU.h"
#include "imaging/formats/PdfGraphicU.h"
#include "imaging/formats/RotateTransformU.h"
#include "imaging/print/DibGraphicPrinterU.h"
#include "imaging/print/POptForm.h"
#include "imaging/scan/ScannerU.h"
#include "imaging/view/OverviewU.h"
#include "imaging/view/UpDownU.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one in-memory file from every graphic in the list, using a fresh writer for the extension
// for each page. The first page is written with SaveToStream and each later page is appended with
// AppendToStream. For example, three graphics with "tif" give one three-page stream. An empty list
// returns an empty array.
QByteArray Pages(const QList<TDibGraphic>& pages, const QString& extension)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so once the loop ends the array already holds the
    // whole file without any copy-out step.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    // The page reference binds to the list's own elements. This is what lets the address test
    // below pick out the first page.
    for (const TDibGraphic& page : pages) {
        // The extension must name a format that TGraphicFormats can create a writer for. The
        // writer is dereferenced at once.
        std::unique_ptr<TDibGraphic> writer = TGraphicFormats::Instance().CreateForExtension(extension);
        writer->Assign(page);
        // Each writer gets the archive save options before it writes, whether it holds the first
        // page or a later one.
        ApplyArchiveSaveOptions(*writer);
        &page == &pages.first() ? writer->SaveToStream(stream) : writer->AppendToStream(stream);
    }
    // The buffer is still open here, but the array it writes into is already complete.
    return bytes;
}

// Records what the printer was asked to do.
class TRecordingPrinter : public TPrinterDevice {
public:
    // Keeps a reference to the caller's list, not a copy, so the list must live as long as the
    // printer. In the print test it is a local of that test.
    explicit TRecordingPrinter(QStringList& calls) : m_calls(calls) {}
    // Fixed metrics mean every print run sees the same device, whatever printer the machine has.
    TPrinterMetrics Metrics() override { return {4800, 6600, 600, 600, 0, 0}; }
    // Orientation is recorded as a word. The print test expects "landscape" as the first call for
    // its 40x30 page.
    void SetLandscape(bool landscape) override { m_calls << (landscape ? "landscape" : "portrait"); }
    void BeginDocument(const QString& title) override { m_calls << "begin " + title; }
    // Only the pixel size of each image is recorded and the target rectangle is ignored. A 40x30
    // page handed over whole shows up as "draw 40x30".
    void DrawImage(const QImage& image, const QRect&) override
    {
        m_calls << QStringLiteral("draw %1x%2").arg(image.width()).arg(image.height());
    }
    // The print test expects the sequence to close with "end". An "abort" anywhere in the list
    // would make the comparison fail.
    void EndDocument() override { m_calls << "end"; }
    void AbortDocument() override { m_calls << "abort"; }

private:
    // A reference to the list supplied by the factory lambda in the print test.
    QStringList& m_calls;
};
} // namespace

// Each test gets a freshly opened database, a new set of scripted dialogs and a new form from
// init(), and all three are torn down in cleanup(). The connection comes from
// TKelConnectionFixture.
class TestEditorForm : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    std::unique_ptr<TKelScriptedDialogs> m_dialogs;
    // Rebuilt in every init() with the fixture's raw connection pointer, and reset first in
    // cleanup().
    std::unique_ptr<TEditImageForm> m_form;
    // Created with the test object and written once in initTestCase. withoutAScanner replaces it
    // for the length of one piece of work.
    std::unique_ptr<TSaneTestConfig> m_sane = std::make_unique<TSaneTestConfig>();

    // Valid only between a successful OpenDatabase in init() and CloseDatabase in cleanup().
    TKelConnection& db() { return *m_connection; }
    // Runs one query with bound values and returns its single value. Callers convert it with toInt
    // or toString.
    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }
    // Counts only the non-folder rows of the test document. Save tests use this count to tell a
    // new row from an overwrite of the existing one.
    int documentFiles()
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE DOCID = ? AND ISFOLDER = 0").arg(EditorFiles), {EditorDocument})
            .toInt();
    }

    // Inserts one file row under the test project and document with a fresh key, a fixed name, and
    // MIME "image/" plus the extension. For example, "tiff" gives "image/tiff". The content is
    // written with a second statement keyed on the new ID.
    qlonglong storeRow(const QString& extension, const QByteArray& content)
    {
        // The next key comes from the database's own sequence, so rows never collide within a
        // test.
        const qlonglong key = KelNextKey(db());
        db().exec(QStringLiteral("INSERT INTO %1 (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB, FILE_MIME, FILE_EXT) "
                                 "VALUES (?, ?, ?, 0, 'صفحة', 1, ?, ?)")
                      .arg(EditorFiles),
                  {key, EditorProject, EditorDocument, QStringLiteral("image/") + extension, extension});
        // The content may be empty. The empty-row test stores a QByteArray() here and expects the
        // form to open the row anyway.
        db().exec(QStringLiteral("UPDATE %1 SET BIN_ON_DB = ? WHERE ID = ?").arg(EditorFiles), {content, key});
        return key;
    }

    // Stores a one-page 40x30 PNG by default and opens it in the form. It returns the row key so
    // tests can query that file's versions, annotations or OCR job.
    qlonglong openPng(int width = 40, int height = 30)
    {
        const qlonglong key =
            storeRow(QStringLiteral("png"), Pages({PatternGraphic(width, height, QImage::Format_RGB888)}, "png"));
        // Opening goes through the archive path, so the form knows the row and its document.
        m_form->OpenArchiveImage(key, EditorDocument);
        return key;
    }

    // Lists a menu's entries in order, writing "-" for each separator so menu layouts compare as
    // plain string lists.
    QStringList menuEntries(QMenu* menu)
    {
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return entries;
    }

    // Counts the annotation rows stored for one file ID. This is how tests check whether marks
    // reached the database.
    int annotationRows(const QVariant& file)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION WHERE DOC_FILEID = ?"),
                      {file})
            .toInt();
    }

    // Shorthand for the form's annotation layer, which holds the marks shown over the current
    // page.
    TAnnotationLayer& layer() { return m_form->Annotations().Layer(); }

    // Keeps only the unsaved-changes question from every message the scripted dialogs saw.
    // Notices, scanner errors and the quick-select question therefore never count as closing
    // questions.
    QStringList questionsAsked() const
    {
        QStringList texts = m_dialogs->messageTexts();
        texts.removeIf([](const QString& text) { return text != TEditImageForm::UnsavedQuestion; });
        return texts;
    }

private Q_SLOTS:
    // Runs once for the whole run, before any test, so every scan test sees the "Color pattern"
    // test backend.
    void initTestCase() { m_sane->Write(QStringLiteral("Color pattern")); }

    // If the database cannot be opened the rest of the setup is skipped. Otherwise a project row
    // and a document row are inserted with the IDs from EditorTestRowsU.h, so every stored page
    // has a parent.
    void init()
    {
        if (!OpenDatabase(QStringLiteral("editor")))
            return;
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (?, 0, 'مشروع')"),
                  {EditorProject});
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (?, ?, 'مستند')"),
                  {EditorDocument, EditorProject});
        // The scripted dialogs exist before the form does, so any question the form asks is
        // answered by script rather than by a real dialog.
        m_dialogs = std::make_unique<TKelScriptedDialogs>();
        m_form = std::make_unique<TEditImageForm>(nullptr, m_connection.get());
        // Clearing the clipboard stops an image left by an earlier test from enabling Paste in the
        // next one.
        QApplication::clipboard()->clear();
    }

    // The form is released first because it holds a raw pointer to the fixture's connection. Only
    // then is the database closed.
    void cleanup()
    {
        m_form.reset();
        m_dialogs.reset();
        CloseDatabase();
    }

    // Checks each top-level menu's title, then its entries and separators in order. Titles keep
    // their "&" accelerator markers, so a moved accelerator also fails the test.
    void theMenuHoldsEveryEntryInItsOrder()
    {
        const QList<std::pair<QString, QStringList>> expected {
            {"&ملف", {"إعدادات الطباعة", "طباعة", "-", "تصدير", "-", "إغلاق"}},
            {"&تحرير", {"تراجع", "-", "نسخ", "لصق"}},
            {"&عرض",
             {"صورة متمركزة", "-", "نظرة عامة", "النص المستخرج", "-", "الحجم الحقيقي", "كامل الصفحة", "ملائمة العرض", "ملائمة الإرتفاع",
              "ملائمة الصفحة"}},
            {"تد&وير الصورة", {"90 درجة", "180 درجة", "270 درجة"}},
            {"تع&ليق",
             {"إضافة ملاحظة", "إخفاء معلومة", "تحديد وتعليم", "إضافة خط", "إضافة نص", "إضافة صورة", "-",
              "جعل التعليقات دائمة", "حفظ التعليقات"}},
            {"نمط الف&أرة", {"اختيار", "تعليق على الصورة", "-", "ادرا&ج", "اختيار سري&ع"}},
            {"س&حب صورة", {"اختيار الماسح الضوئي", "-", "سحب من الماسح الضوئي"}},
        };
        // The menu bar must hold exactly the seven expected menus; the loop below relies on the
        // sizes matching.
        const QList<QAction*> menus = m_form->MainMenu->actions();
        QCOMPARE(menus.size(), expected.size());
        for (int i = 0; i < menus.size(); ++i) {
            QCOMPARE(menus.at(i)->text(), expected.at(i).first);
            QCOMPARE(menuEntries(menus.at(i)->menu()), expected.at(i).second);
        }
        // Besides the menus, the window title, the right-to-left layout and the three edit
        // shortcuts are fixed.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("سحب صورة جديدة/تعديل صورة"));
        QCOMPARE(m_form->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(m_form->actnUndo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(m_form->actnCopy->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(m_form->actnPaste->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        // The toolbar has its own order, which differs from the annotation menu's order, and its
        // own separators.
        QStringList buttons;
        for (QAction* action : m_form->ToolBar1->actions())
            buttons << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(buttons,
                 (QStringList {"إضافة ملاحظة", "تحديد وتعليم", "إخفاء معلومة", "إضافة خط", "إضافة صورة", "-",
                               "تعليق على الصورة", "-", "اختيار", "إضافة نص", "جعل التعليقات دائمة"}));
    }

    // The recognised-text pane stays hidden until the window is shown and its command is
    // triggered. It shows the placeholder until an OCR job for the opened file has finished, and
    // it reads the text again when a page is shown.
    void recognisedTextShownBesideThePage()
    {
        const qlonglong file = openPng();
        QVERIFY(m_form->actnRecognisedText->isEnabled());
        // The command is already enabled before the window is shown, but the pane is still hidden.
        QVERIFY(!m_form->RecognisedText->isVisible());
        m_form->show();
        m_form->actnRecognisedText->trigger();
        QVERIFY(m_form->RecognisedText->isVisible());
        QCOMPARE(m_form->RecognisedText->toPlainText(), TRecognisedTextPane::NoTextYet);

        // A job for the opened file must already be waiting in the queue. The test claims and
        // finishes it under the name "worker".
        const std::optional<TOcrJob> job = KelOcrQueue::claim(db(), QStringLiteral("worker"));
        QVERIFY(job && job->File == file);
        // The reading carries two lines of text, and the test expects exactly those two lines in
        // the pane.
        QVERIFY(KelOcrQueue::finish(db(), *job, QStringLiteral("worker"),
                                    TOcrReading {QStringLiteral("بسم الله\nالرحمن"), {}}, 1));
        m_form->ShowPage(1); // the page shown again reads its text again
        QCOMPARE(m_form->RecognisedText->toPlainText(), QStringLiteral("بسم الله\nالرحمن"));
        // The pane shows text only; it never edits it.
        QVERIFY(m_form->RecognisedText->isReadOnly());

        // Without the project's OCR right the text is neither shown nor offered.
        m_form->SetMayReadRecognisedText(false);
        // Withdrawing the right both hides the pane and disables its command, even while the pane
        // is open.
        QVERIFY(!m_form->RecognisedText->isVisible());
        QVERIFY(!m_form->actnRecognisedText->isEnabled());
    }

    // These are the defaults of a fresh form with nothing opened: annotation mouse mode, fit-width
    // zoom, and every command that needs a page disabled.
    void itStartsInAnnotationModeFittingTheWidth()
    {
        QCOMPARE(m_form->ImageScrollBox->MouseMode(), mmAnnotation);
        QVERIFY(m_form->actnMouseAnnotation->isChecked());
        QCOMPARE(m_form->ImageScrollBox->ZoomMode(), zmFitWidth);
        // This ceiling is why typing 900 in the zoom field gives 500.
        QCOMPARE(m_form->ImageScrollBox->MaxZoom(), 500.0);
        QVERIFY(!m_form->actnPrint->isEnabled());
        QVERIFY(!m_form->actnCopy->isEnabled());
        QVERIFY(!m_form->actnUndo->isEnabled());
        // The zoom and page fields start hidden on an empty form.
        QVERIFY(m_form->ZoomEdit->isHidden());
        QVERIFY(m_form->PageEdit->isHidden());
    }

    // Each row names a mouse-mode command, the mode it must set, and whether annotation commands
    // should then be enabled.
    void theMouseModesCheckOneAndRuleTheCommands_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("annotating");
        QTest::newRow("drag") << "actnMouseInsert" << int(mmDrag) << false;
        QTest::newRow("quick select") << "actnMouseQuickSelect" << int(mmQuickSelect) << false;
        QTest::newRow("selection") << "actnMouseSelection" << int(mmRubberband) << false;
        QTest::newRow("annotation") << "actnMouseAnnotation" << int(mmAnnotation) << true;
    }

    // Every row starts from drag mode with centring on, then switches to the row's mode. It then
    // checks that exactly one mode command is checked, that centring and its menu item survive
    // only in drag mode, and that selection handles appear only in rubberband mode.
    void theMouseModesCheckOneAndRuleTheCommands()
    {
        QFETCH(QString, mode);
        QFETCH(int, expected);
        QFETCH(bool, annotating);
        m_form->actnMouseInsert->trigger(); // from drag, centred
        // Trigger toggles a checkable action. Unchecking first guarantees that the trigger leaves
        // centring switched on.
        m_form->CenteredMenu->setChecked(false);
        m_form->CenteredMenu->trigger();
        QVERIFY(m_form->ImageScrollBox->Centered());
        const QMap<QString, QAction*> actions {{"actnMouseInsert", m_form->actnMouseInsert},
                                               {"actnMouseQuickSelect", m_form->actnMouseQuickSelect},
                                               {"actnMouseSelection", m_form->actnMouseSelection},
                                               {"actnMouseAnnotation", m_form->actnMouseAnnotation}};
        // The row's command is looked up by its object name in the map.
        actions.value(mode)->trigger();
        QCOMPARE(int(m_form->ImageScrollBox->MouseMode()), expected);
        for (QAction* action : actions)
            QCOMPARE(action->isChecked(), action == actions.value(mode));
        QCOMPARE(m_form->ImageScrollBox->Centered(), expected == mmDrag);
        QCOMPARE(m_form->CenteredMenu->isEnabled(), expected == mmDrag);
        QCOMPARE(m_form->ImageScrollBox->SelectionHandles, expected == mmRubberband);
        // All six of these annotation commands follow the mode: enabled in annotation mode,
        // disabled in the other three.
        for (QAction* action : {m_form->actnAnnotNote, m_form->actnAnnotRectangle, m_form->actnAnnotLine,
                                m_form->actnAnnotText, m_form->actnAnnotImage, m_form->actnAnnotBurn})
            QCOMPARE(action->isEnabled(), annotating);
        // Highlight and save stay enabled in every mode. marksAreAddedOnlyInAnnotationMode shows
        // that highlight then adds nothing.
        QVERIFY(m_form->actnAnnotRectangleHlght->isEnabled());
        QVERIFY(m_form->actnAnnotSave->isEnabled());
    }

    // Undo keeps one step only. Turning 40x30 by 90 gives width 30, one undo restores width 40 and
    // disables Undo, and a second trigger changes neither the image nor the modified mark.
    void aSecondUndoDoesNothing()
    {
        openPng(40, 30);
        m_form->actnRotate90->trigger();
        QCOMPARE(m_form->ImageScrollBox->Graphic().Width(), 30);
        QVERIFY(m_form->actnUndo->isEnabled());

        m_form->actnUndo->trigger();
        QCOMPARE(m_form->ImageScrollBox->Graphic().Width(), 40);
        QVERIFY(!m_form->actnUndo->isEnabled());
        // The image is captured in comparable form so the second undo can be checked pixel for
        // pixel.
        const QImage afterFirst = Comparable(m_form->ImageScrollBox->Graphic());
        m_form->actnUndo->trigger();
        QCOMPARE(Comparable(m_form->ImageScrollBox->Graphic()), afterFirst);
        QVERIFY(m_form->Modified()); // undo leaves the change mark as it was
    }

    // One row per rotation command, with the angle that the reference transform applies.
    void rotationTurnsAndShowsTheSize_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("angle");
        QTest::newRow("90") << "actnRotate90" << 90.0;
        QTest::newRow("180") << "actnRotate180" << 180.0;
        QTest::newRow("270") << "actnRotate270" << 270.0;
    }

    // The expected image comes from applying TRotateTransform to the image as it was before the
    // command. For example, a 90° turn of 40x30 must show "30" in XLbl and "40" in YLbl.
    void rotationTurnsAndShowsTheSize()
    {
        QFETCH(QString, command);
        QFETCH(double, angle);
        openPng(40, 30);
        m_form->show();
        // The wait for exposure makes the repaint below actually paint, so the progress bar has
        // run its course before it is checked.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // A copy of the page is taken before the turn, to be rotated independently as the
        // reference.
        const TDibGraphic before = m_form->ImageScrollBox->Graphic();
        const QMap<QString, QAction*> actions {{"actnRotate90", m_form->actnRotate90},
                                               {"actnRotate180", m_form->actnRotate180},
                                               {"actnRotate270", m_form->actnRotate270}};
        actions.value(command)->trigger();
        m_form->ImageScrollBox->viewport()->repaint();
        TDibGraphic expected;
        TRotateTransform(angle).Apply(before, expected);
        QCOMPARE(Comparable(m_form->ImageScrollBox->Graphic()), Comparable(expected));
        QCOMPARE(m_form->XLbl->text(), QString::number(expected.Width()));
        QCOMPARE(m_form->YLbl->text(), QString::number(expected.Height()));
        QVERIFY(m_form->ProgressBar->isHidden()); // hidden again at 100 %
    }

    // Each row says whether the page is turned, which answer is scripted, how many unsaved
    // questions are expected, whether the window stays open, and how many version rows result.
    void closing_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<int>("versions");
        // NoButton here means no answer is scripted at all, because an unchanged page must raise
        // no question.
        QTest::newRow("unchanged asks nothing") << false << int(QMessageBox::NoButton) << 0 << false << 0;
        QTest::newRow("turned, cancel keeps the window") << true << int(QMessageBox::Cancel) << 1 << true << 0;
        QTest::newRow("turned, no closes unsaved") << true << int(QMessageBox::No) << 1 << false << 0;
        QTest::newRow("turned, yes saves and closes") << true << int(QMessageBox::Yes) << 1 << false << 1;
    }

    // Closing asks only when the page was changed. Cancel keeps the window open, No closes without
    // saving, and only Yes writes a version row for the file.
    void closing()
    {
        QFETCH(bool, rotate);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, stillOpen);
        QFETCH(int, versions);
        const qlonglong key = openPng();
        m_form->show();
        if (rotate)
            m_form->actnRotate90->trigger();
        // An answer is scripted only for rows that expect a question.
        if (answer != QMessageBox::NoButton)
            m_dialogs->answerMessage(QMessageBox::StandardButton(answer));

        m_form->actnExit->trigger();

        QCOMPARE(questionsAsked().size(), questions);
        QCOMPARE(m_form->isVisible(), stillOpen);
        // Versions are counted per file key in the version table.
        QCOMPARE(scalar("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = ?", {key}).toInt(),
                 versions);
    }

    // Only a picture on the clipboard should enable Paste; nothing at all, or text only, leaves it
    // disabled.
    void pasteNeedsABitmapOnTheClipboard_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text only") << "text" << false;
        QTest::newRow("a picture") << "image" << true;
    }

    // The clipboard is filled directly, so the form is told to refresh its command states before
    // Paste is checked.
    void pasteNeedsABitmapOnTheClipboard()
    {
        QFETCH(QString, content);
        QFETCH(bool, enabled);
        if (content == "text")
            QApplication::clipboard()->setText(QStringLiteral("نص"));
        else if (content == "image")
            QApplication::clipboard()->setImage(PatternImage(20, 10, QImage::Format_RGB32));
        m_form->UpdateCommandStates();
        QCOMPARE(m_form->actnPaste->isEnabled(), enabled);
    }

    // Paste replaces the whole page: the 40-wide page becomes the 20-wide picture, the form
    // becomes modified, and one undo brings the 40-wide page back.
    void aPastedPictureReplacesTheImageAndCanBeUndone()
    {
        openPng(40, 30);
        QApplication::clipboard()->setImage(PatternImage(20, 10, QImage::Format_RGB32));
        m_form->actnPaste->trigger();
        QCOMPARE(m_form->ImageScrollBox->Graphic().Width(), 20);
        QVERIFY(m_form->Modified());
        m_form->actnUndo->trigger();
        QCOMPARE(m_form->ImageScrollBox->Graphic().Width(), 40);
    }

    // Copy puts the shown page on the clipboard. The clipboard image is converted to RGB32 so it
    // can be compared with the comparable form of the page.
    void copyPutsThePageOnTheClipboard()
    {
        openPng(40, 30);
        m_form->actnCopy->trigger();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 Comparable(m_form->ImageScrollBox->Graphic()));
    }

    // The same command opens and closes the overview. While open, its panel follows the editor's
    // scroll box and the menu item is checked; after closing, the window pointer is null and the
    // item unchecked.
    void theOverviewOpensAndClosesWithItsMenuItem()
    {
        openPng();
        m_form->actnGeneralView->trigger();
        QVERIFY(m_form->OverviewWindow);
        QCOMPARE(m_form->OverviewWindow->Panel()->Source(), m_form->ImageScrollBox);
        QVERIFY(m_form->OverviewPanelMenu->isChecked());
        m_form->actnGeneralView->trigger();
        QVERIFY(!m_form->OverviewWindow);
        QVERIFY(!m_form->OverviewPanelMenu->isChecked());
    }

    // 250 is taken as typed and 900 is cut to the 500 ceiling. Text that is not a number, or
    // nothing at all, gives 100.
    void theZoomFieldSetsTheZoom_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("zoom");
        QTest::newRow("a number") << "250" << 250.0;
        QTest::newRow("above 500 is cut") << "900" << 500.0;
        QTest::newRow("not a number") << "abc" << 100.0;
        QTest::newRow("empty") << "" << 100.0;
    }

    // The zoom is set to 50 first, so a result of 100 shows the typed text reset the zoom rather
    // than leaving it untouched.
    void theZoomFieldSetsTheZoom()
    {
        QFETCH(QString, typed);
        QFETCH(double, zoom);
        openPng();
        m_form->ImageScrollBox->SetZoomPercent(50);
        m_form->ZoomEdit->setText(typed);
        QCOMPARE(m_form->ImageScrollBox->ZoomPercent(), zoom);
    }

    // Builds a three-page monochrome TIFF with pages 64x48, 64x40 and 64x32 and steps through it.
    // The second page is turned and saved when the form leaves it. Stepping past the last page
    // wraps to the first, and the stored file keeps three pages.
    void everyPageOfAMultiPageFileCanBeShownAndTurned()
    {
        const QList<TDibGraphic> pages {PatternGraphic(64, 48, QImage::Format_Mono, 0),
                                        PatternGraphic(64, 40, QImage::Format_Mono, 5),
                                        PatternGraphic(64, 32, QImage::Format_Mono, 9)};
        // The row's extension is "tiff" while the writer is created for "tif"; the page bytes
        // themselves come from the "tif" writer.
        const qlonglong key = storeRow(QStringLiteral("tiff"), Pages(pages, "tif"));
        // The spy records every PageChanged emission; the test checks the page number carried by
        // the last one.
        QSignalSpy pageChanges(m_form.get(), &TEditImageForm::PageChanged);
        m_form->OpenArchiveImage(key, EditorDocument);
        QCOMPARE(m_form->PageCount(), 3);
        // With more than one page, the page field and the up-down control are shown.
        QVERIFY(!m_form->PageEdit->isHidden());
        QVERIFY(!m_form->PageUpDown->isHidden());

        m_form->PageUpDown->StepBy(1);
        QCOMPARE(m_form->CurrentPage(), 2);
        QCOMPARE(Comparable(m_form->ImageScrollBox->Graphic()), Comparable(pages.at(1)));
        m_form->actnRotate90->trigger();
        // The answer is scripted before the page change, which is when the unsaved question is
        // asked.
        m_dialogs->answerMessage(QMessageBox::Yes); // leaving the turned page saves it
        m_form->PageEdit->setText(QStringLiteral("3"));
        QCOMPARE(m_form->CurrentPage(), 3);
        // The last PageChanged signal carries the new one-based page number.
        QCOMPARE(pageChanges.last().first().toInt(), 3);
        QCOMPARE(m_form->ImageScrollBox->Graphic().Height(), 32);
        m_form->PageUpDown->StepBy(1); // wraps to the first
        QCOMPARE(m_form->CurrentPage(), 1);

        // The row is read back from the database to check what was actually saved, not what the
        // form shows.
        TEditedImage stored;
        QVERIFY(KelEditorStore::readArchiveFile(db(), key, stored));
        QCOMPARE(TGraphicFormats::Instance().ImageCount(stored.Original, stored.Source()), 3);
        // Index 1 is the second page. It was 64x40 and turned by 90°, so it is now 40 wide, while
        // the other two pages stay 64 wide.
        QCOMPARE(TGraphicFormats::Instance().Load(stored.Original, stored.Source(), 1)->Width(), 40);
    }

    // A one-page file keeps the page field hidden.
    void aSinglePageShowsNoPageControls()
    {
        openPng();
        QCOMPARE(m_form->PageCount(), 1);
        QVERIFY(m_form->PageEdit->isHidden());
    }

    // A changed PDF row is not written back in place. Saving adds a second row to the document,
    // the form switches to the new row's ID, and the saved-as-new notice for "pdf" is shown.
    void aPdfRowIsSavedAsANewRowAndThePersonIsTold()
    {
        QByteArray bytes;
        {
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadWrite);
            TPdfGraphic pdf;
            pdf.Assign(PatternGraphic(40, 30, QImage::Format_RGB888));
            pdf.SaveToStream(stream);
            // FinishDocument is called after the page is saved to the stream.
            pdf.FinishDocument();
        }
        const qlonglong key = storeRow(QStringLiteral("pdf"), bytes);
        m_form->OpenArchiveImage(key, EditorDocument);
        m_form->actnRotate90->trigger();
        m_dialogs->answerMessage(QMessageBox::Yes);
        m_form->show();
        m_form->actnExit->trigger();
        QVERIFY(!m_form->isVisible());
        QVERIFY(m_dialogs->messageTexts().contains(KelSavedAsNewFileNotice(QStringLiteral("pdf"))));
        QCOMPARE(documentFiles(), 2);
        QVERIFY(m_form->FileId().toLongLong() != key);
    }

    // A new image has no file ID yet, only its document and project. Scanning through the SANE
    // test backend gives a 24-bit page at 200 dpi, and saving on close creates a single "jpg" row
    // and emits ImageSaved once with that row's ID.
    void aScannedPageOfANewImageIsStoredAsJpegInTheDocument()
    {
        m_form->SetNewImageContext(QVariant(), EditorDocument, EditorProject);
        QSignalSpy saved(m_form.get(), &TEditImageForm::ImageSaved);
        m_form->show();
        m_form->actnScanImage->trigger();
        // The form must be enabled again once the scan is over.
        QVERIFY(m_form->isEnabled());
        QCOMPARE(m_form->ImageScrollBox->Graphic().BitsPerPixel(), 24);
        QCOMPARE(m_form->ImageScrollBox->Graphic().XDotsPerInch(), 200.0);
        QVERIFY(m_form->Modified());

        m_dialogs->answerMessage(QMessageBox::Yes);
        m_form->actnExit->trigger();
        QCOMPARE(documentFiles(), 1);
        // The new row's extension is read back from the document's file rows.
        QCOMPARE(scalar("SELECT FILE_EXT FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = ?", {EditorDocument}).toString(),
                 QStringLiteral("jpg"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first(), m_form->FileId());
    }

    // The first scan's page is saved when the second scan asks about it. The explicit save after
    // the second scan must then overwrite that row, so the document still holds one file.
    void aScanOverASavedNewImageStaysOneRow()
    {
        m_form->SetNewImageContext(QVariant(), EditorDocument, EditorProject);
        m_form->actnScanImage->trigger();
        m_dialogs->answerMessage(QMessageBox::Yes); // the scan's own question saves the first page
        m_form->actnScanImage->trigger();
        m_form->SavePictToDBClick();
        QCOMPARE(documentFiles(), 1);
    }

    // Runs `work` with SANE listing no scanner at all.
    void withoutAScanner(const std::function<void()>& work)
    {
        // The current config is destroyed first so that only the scanner-less config below is in
        // effect while the work runs.
        m_sane.reset();
        {
            // This config lives only for the length of the work; a normal config is written again
            // afterwards.
            TSaneTestConfig none;
            none.Write(QStringLiteral("Color pattern"), QStringLiteral("Default"), false);
            work();
        }
        // A fresh config like the one from initTestCase, so later tests find the scanner again.
        m_sane = std::make_unique<TSaneTestConfig>();
        m_sane->Write(QStringLiteral("Color pattern"));
    }

    // With no scanner, Scan and Select Scanner each show their own message, in that order, and the
    // open page stays as it was.
    void withoutAScannerThePersonIsTold()
    {
        openPng();
        withoutAScanner([this] {
            m_form->actnScanImage->trigger();
            m_form->actnSelectScanner->trigger();
        });
        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList {TEditImageForm::NoScannerToScan, TEditImageForm::NoScannerToSelect}));
        QCOMPARE(m_form->ImageScrollBox->Graphic().Width(), 40); // nothing else changed
    }

    // The turned page is saved by answering Yes to the scan's question. The scan then fails
    // without a scanner, and closing has nothing left to ask, so only one unsaved question is seen
    // in total.
    void aPageSavedOnTheScansQuestionLeavesNothingToAskWhenTheScanFails()
    {
        openPng();
        m_form->show();
        m_form->actnRotate90->trigger();
        m_dialogs->answerMessage(QMessageBox::Yes);
        withoutAScanner([this] { m_form->actnScanImage->trigger(); });
        m_form->actnExit->trigger();
        QCOMPARE(questionsAsked().size(), 1); // the scan's, none on closing
        QVERIFY(!m_form->isVisible());
    }

    // Printing builds its device through the form's PrinterDevice factory, replaced here by a
    // recorder. The first trigger has no scripted answer for the options dialog and must print
    // nothing; the second accepts that dialog.
    void printingUsesTheChosenModeAndTitle()
    {
        openPng(40, 30);
        QStringList calls;
        // The lambda holds a reference to calls, so each device it builds writes into this test's
        // list.
        m_form->PrinterDevice = [&calls] {
            return std::make_unique<TRecordingPrinter>(calls);
        };
        m_form->actnPrint->trigger(); // the options dialog cancelled: nothing
        QVERIFY(calls.isEmpty());
        QString shown;
        // The callback records the class name of the dialog it receives before accepting it, which
        // proves the print options form was the one shown.
        m_dialogs->answerDialog([&shown](QDialog& dialog) {
            shown = QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Accepted);
        });
        m_form->actnPrint->trigger();
        QCOMPARE(shown, QStringLiteral("TPrintOptionForm"));
        // The expected sequence is landscape, then the begin call with the document title, one
        // 40x30 image, then end.
        QCOMPARE(calls, (QStringList {"landscape", "begin Envision Demo", "draw 40x30", "end"}));
    }

    // A quick selection on the page raises the quick-select question, and it is the only message
    // shown.
    void aQuickSelectionAsksBeforeCopying()
    {
        openPng();
        m_dialogs->answerMessage(QMessageBox::Yes);
        // The signal is emitted directly, just as the scroll box would emit it for a 10x10
        // selection at the origin.
        Q_EMIT m_form->ImageScrollBox->OnQuickSelect(QRect(0, 0, 10, 10));
        QCOMPARE(m_dialogs->messageTexts(), QStringList {TEditImageForm::QuickSelectQuestion});
    }

    // A PNG on disk is written back to its own path. It keeps the PNG signature and now reads 30
    // wide after the turn, and the archive gains no rows.
    void aDiskFileIsWrittenBackAfterAsking()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Pages({PatternGraphic(40, 30, QImage::Format_RGB888)}, "png"));
        file.close();
        m_form->OpenImageFile(path);
        // A disk file shows its path as the window title.
        QCOMPARE(m_form->windowTitle(), path);
        m_form->actnRotate90->trigger();
        m_dialogs->answerMessage(QMessageBox::Yes);
        m_form->show();
        m_form->actnExit->trigger();
        QCOMPARE(questionsAsked().size(), 1);
        // The file starts with the PNG signature, so it is still written as PNG.
        QCOMPARE(KelDiskImage(path).Original.left(4), QByteArray("\x89PNG"));
        QCOMPARE(TGraphicFormats::Instance().LoadFile(path)->Width(), 30);
        QCOMPARE(scalar("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS").toInt(), 0);
    }

    // Only an existing file with a picture extension opens. "page.xyz" holds PNG bytes yet is
    // refused, and the empty row names a file that is never written.
    void theFirstArgumentOpensWhenItNamesAPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a picture") << "page.png" << true;
        QTest::newRow("not a picture format") << "page.xyz" << false;
        QTest::newRow("no such file") << "" << false;
    }

    void theFirstArgumentOpensWhenItNamesAPicture()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        // An empty name maps to "missing.png", which is never created.
        const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("missing.png") : name);
        if (!name.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Pages({PatternGraphic(40, 30, QImage::Format_RGB888)}, "png"));
        }
        // The argument list is program name first and path second; the form looks only at the
        // second.
        m_form->OpenStartupArgument({QStringLiteral("vydms"), path});
        // A file that opens both fills the viewer and sets the title to its path; a refused file
        // does neither.
        QCOMPARE(!m_form->ImageScrollBox->IsEmpty(), opens);
        QCOMPARE(m_form->windowTitle() == path, opens);
    }

    // The ".xyz" file is never even created. Opening it must throw EKelError carrying the format
    // kit's own message, and QFAIL catches the case where it returns normally. The viewer stays
    // empty.
    void aFileOfAnUnregisteredFormatIsRefusedWithTheKitsText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.xyz"));
        try {
            m_form->OpenImageFile(path);
            QFAIL("an unregistered format opened");
        } catch (const EKelError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("format are not supported or not registered")),
                     qPrintable(error.message()));
        }
        QVERIFY(m_form->ImageScrollBox->IsEmpty());
    }

    // A row with no content still counts as opened. ArchiveFileOpened fires once and FileId is
    // set, while the viewer stays empty and Print stays disabled.
    void anEmptyRowLeavesTheViewerEmptyAndStillOpensTheFile()
    {
        const qlonglong key = storeRow(QStringLiteral("png"), QByteArray());
        QSignalSpy opened(m_form.get(), &TEditImageForm::ArchiveFileOpened);
        m_form->OpenArchiveImage(key, EditorDocument);
        QVERIFY(m_form->ImageScrollBox->IsEmpty());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(m_form->FileId().toLongLong(), key);
        QVERIFY(!m_form->actnPrint->isEnabled());
    }

    // Two marks are stored before the row is opened. Opening loads them for page 1 in stored order
    // and shows the overlay, which was hidden beforehand.
    void anArchiveFilesMarksShowOverItsPage()
    {
        const qlonglong key = storeRow(QStringLiteral("png"), Pages({PatternGraphic(40, 30, QImage::Format_RGB888)}, "png"));
        TAnnotationMarks stored {KelNewNoteMark({0, 0}), KelNewLineMark({3, 4})};
        TAnnotationStore(db()).Save(key, stored);
        // The overlay is hidden while no file is open.
        QVERIFY(!layer().OverlayVisible());

        m_form->OpenArchiveImage(key, EditorDocument);
        QCOMPARE(layer().Marks().size(), 2);
        QCOMPARE(layer().Marks().at(0).Tag, stored.at(0).Tag);
        QCOMPARE(layer().Marks().at(1).Kind, TMarkKind::Line);
        QCOMPARE(layer().Page(), 1);
        QVERIFY(layer().OverlayVisible());
    }

    // Each row names an add command and the kind and colour its mark must be stored with. The
    // filled and highlight columns are checked only for rectangles.
    void anAddedMarkGetsItsRowAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("highlight");
        QTest::newRow("note") << "actnAnnotNote" << int(TMarkKind::Note) << QColor(255, 255, 0) << false << false;
        QTest::newRow("black box") << "actnAnnotRectangle" << int(TMarkKind::Rectangle) << QColor(Qt::black) << true
                                   << false;
        QTest::newRow("highlight") << "actnAnnotRectangleHlght" << int(TMarkKind::Rectangle) << QColor(0, 255, 0)
                                   << true << true;
        QTest::newRow("line") << "actnAnnotLine" << int(TMarkKind::Line) << QColor(0, 0, 128) << false << false;
        QTest::newRow("text") << "actnAnnotText" << int(TMarkKind::Text) << QColor(255, 255, 0) << false << false;
        QTest::newRow("image") << "actnAnnotImage" << int(TMarkKind::Image) << QColor(Qt::black) << false << false;
    }

    // Each add command stores its mark at once. The layer and the database both hold one mark with
    // the same tag, kind and colour, and the image itself is not marked modified.
    void anAddedMarkGetsItsRowAtOnce()
    {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(QColor, color);
        QFETCH(bool, filled);
        QFETCH(bool, highlight);
        const qlonglong key = openPng();
        const QMap<QString, QAction*> commands {{"actnAnnotNote", m_form->actnAnnotNote},
                                                {"actnAnnotRectangle", m_form->actnAnnotRectangle},
                                                {"actnAnnotRectangleHlght", m_form->actnAnnotRectangleHlght},
                                                {"actnAnnotLine", m_form->actnAnnotLine},
                                                {"actnAnnotText", m_form->actnAnnotText},
                                                {"actnAnnotImage", m_form->actnAnnotImage}};
        commands.value(command)->trigger();

        QCOMPARE(layer().Marks().size(), 1);
        // The store is read from a separate TAnnotationStore over the same connection, not from
        // the form.
        const TAnnotationMarks stored = TAnnotationStore(db()).Load(key);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().Tag, layer().Marks().first().Tag);
        QCOMPARE(int(stored.first().Kind), kind);
        QCOMPARE(stored.first().Color, color);
        // Only rectangles carry filled and highlight flags, which is what tells the black box and
        // the highlight apart.
        if (kind == int(TMarkKind::Rectangle)) {
            QCOMPARE(stored.first().Filled, filled);
            QCOMPARE(stored.first().Highlight, highlight);
        }
        QVERIFY(!m_form->Modified()); // marks are rows of their own, not a change of the image
    }

    // With both permissions withdrawn, all ten mark and print commands are disabled and triggering
    // them changes nothing: no marks, no rows, and no dialog shown. Granting both again re-enables
    // notes and printing.
    void withoutTheRightsNeitherMarksNorPrinting()
    {
        const qlonglong key = openPng();
        m_form->SetPermissions(false, false);
        for (QAction* action : {m_form->actnAnnotNote, m_form->actnAnnotRectangle, m_form->actnAnnotRectangleHlght,
                                m_form->actnAnnotLine, m_form->actnAnnotText, m_form->actnAnnotImage,
                                m_form->actnAnnotBurn, m_form->actnAnnotSave, m_form->actnPrint,
                                m_form->actnPrintSetup}) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
            action->trigger(); // a disabled command does nothing, whoever asks
        }
        QVERIFY(layer().Marks().isEmpty());
        QCOMPARE(annotationRows(key), 0);
        QVERIFY(m_dialogs->shown.isEmpty()); // no print options asked

        m_form->SetPermissions(true, true);
        QVERIFY(m_form->actnAnnotNote->isEnabled());
        QVERIFY(m_form->actnPrint->isEnabled());
    }

    // A read-only form allows a turn for viewing, disables marks, closes without asking, and
    // leaves the file byte for byte as it was.
    void aReadOnlyPictureIsNeitherAskedForNorSaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.png"));
        QVERIFY(Comparable(PatternGraphic(40, 30, QImage::Format_RGB888)).save(path));
        // Reads the original bytes once; if the file cannot be opened the array is empty.
        const QByteArray before = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Read-only is set before the file is opened.
        m_form->SetReadOnly();
        m_form->OpenImageFile(path);
        m_form->actnRotate90->trigger(); // turning to look is allowed
        QVERIFY(!m_form->actnAnnotNote->isEnabled());
        m_form->show();
        m_form->actnExit->trigger();
        QVERIFY(!m_form->isVisible());
        QVERIFY(questionsAsked().isEmpty());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // Outside annotation mode, highlight stays enabled but adds no mark and no row.
    void marksAreAddedOnlyInAnnotationMode()
    {
        const qlonglong key = openPng();
        m_form->actnMouseInsert->trigger();
        m_form->actnAnnotRectangleHlght->trigger(); // stays enabled, and adds nothing
        QVERIFY(layer().Marks().isEmpty());
        QCOMPARE(annotationRows(key), 0);
    }

    // A new image's marks stay in the layer only, since there is no file row yet. The save command
    // stores the image first and then its two marks, and each mark gets a positive tag from its
    // new row.
    void aNewImagesMarksAreStoredWithItsFirstSave()
    {
        m_form->SetNewImageContext(QVariant(), EditorDocument, EditorProject);
        QApplication::clipboard()->setImage(Comparable(PatternGraphic(40, 30, QImage::Format_RGB888)));
        m_form->actnPaste->trigger();
        QVERIFY(!m_form->ImageScrollBox->IsEmpty());
        m_form->actnAnnotNote->trigger();
        m_form->actnAnnotRectangle->trigger();
        QCOMPARE(layer().Marks().size(), 2);
        // No annotation rows exist anywhere yet.
        QCOMPARE(scalar("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION").toInt(), 0);

        m_form->actnAnnotSave->trigger(); // saves the image first, then its marks
        QCOMPARE(documentFiles(), 1);
        QVERIFY(!m_form->Modified());
        QCOMPARE(annotationRows(m_form->FileId()), 2);
        for (const TAnnotationMark& mark : layer().Marks())
            QVERIFY(mark.Tag > 0);
    }

    // A disk file can show a mark, but saving marks throws EKelError and no annotation row is
    // written.
    void theMarksOfADiskFileAreRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.png"));
        QVERIFY(Comparable(PatternGraphic(40, 30, QImage::Format_RGB888)).save(path));
        m_form->OpenImageFile(path);
        m_form->actnAnnotNote->trigger();
        QCOMPARE(layer().Marks().size(), 1);
        QVERIFY_THROWS_EXCEPTION(EKelError, m_form->actnAnnotSave->trigger());
        QCOMPARE(scalar("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION").toInt(), 0);
    }

    // Burning draws the stored box into the page and clears the layer. The page becomes 24-bit and
    // modified, and the undo image holds the unburnt page. The box's row is deleted only when the
    // image itself is saved.
    void marksMadePermanentLoseTheirRowsWhenTheImageIsSaved()
    {
        const qlonglong key = openPng(40, 30);
        const QImage before = Comparable(m_form->ImageScrollBox->Graphic());
        m_form->actnAnnotRectangle->trigger(); // a black box from (5,5)
        QCOMPARE(annotationRows(key), 1);

        m_form->actnAnnotBurn->trigger();
        QVERIFY(layer().Marks().isEmpty());
        QVERIFY(m_form->Modified());
        QCOMPARE(Comparable(m_form->UndoImage()), before);
        QCOMPARE(m_form->ImageScrollBox->Graphic().BitsPerPixel(), 24);
        // (20,20) lies inside the box, so after burning it must be black.
        QCOMPARE(Comparable(m_form->ImageScrollBox->Graphic()).pixelColor(20, 20), QColor(Qt::black));
        QCOMPARE(annotationRows(key), 1); // until the image is saved

        m_form->SavePictToDBClick();
        QCOMPARE(annotationRows(key), 0);
    }

    // The copy takes the marks as they lie over the page now, moved or not yet saved; a page without
    // a row has nothing to export.
    void theExportTakesTheMarksShown()
    {
        // Export is disabled until a page that has a row is open.
        QVERIFY(!m_form->actnExport->isEnabled());
        openPng(40, 30);
        QVERIFY(m_form->actnExport->isEnabled());
        const QImage before = Comparable(m_form->ImageScrollBox->Graphic());
        m_form->actnAnnotRectangle->trigger(); // stored over the whole page
        // The only mark is copied, moved to a 5x5 box at (10,10) in the layer alone, and written
        // back at index 0. The stored row keeps the original position.
        TAnnotationMark box = layer().Marks().last();
        box.Rect = QRect(10, 10, 5, 5); // moved on screen only
        layer().SetMark(0, box);
        QTemporaryDir out;
        // The export dialog is accepted with the folder option checked, and the file answer
        // supplies the folder path.
        m_dialogs->answerDialog([](QDialog& dialog) {
            static_cast<TExportDialog&>(dialog).ToFolder->setChecked(true);
            return int(QDialog::Accepted);
        });
        m_dialogs->answerFile(out.path());
        m_form->actnExport->trigger();
        // The exported file is named after the row's NAME written by storeRow, with ".png".
        const QImage exported(QDir(out.path()).filePath(QStringLiteral("صفحة.png")));
        // (12,12) lies inside the moved box, which is 10 to 14 on each axis.
        QCOMPARE(exported.pixelColor(12, 12), QColor(Qt::black));
        QCOMPARE(exported.pixelColor(30, 25), before.pixelColor(30, 25)); // under the box as stored, not as shown
    }

    // A pasted picture replaces the page and brings no marks, so a note added before the paste is
    // gone.
    void aPastedPictureComesWithoutMarks()
    {
        openPng();
        m_form->actnAnnotNote->trigger();
        QApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
        m_form->actnPaste->trigger();
        QVERIFY(layer().Marks().isEmpty());
    }

    // Takes a picture of the editor: a 600x800 page in a 1056x600 window at full-page zoom, with a
    // black box and a note whose text is set and whose rectangle is moved by (220,40).
    void screenshotOfTheEditor()
    {
        openPng(600, 800);
        m_form->resize(1056, 600);
        m_form->show();
        m_form->actnSuitePage->trigger();
        m_form->actnAnnotRectangle->trigger();
        m_form->actnAnnotNote->trigger();
        TAnnotationMark note = layer().Marks().last();
        note.Text = QStringLiteral("راجع التوقيع قبل الحفظ");
        note.Rect.translate(220, 40);
        // The note is written back at the last index, where the add command placed it.
        layer().SetMark(layer().Marks().size() - 1, note);
        // The grab is taken only after the window is exposed, so it shows painted content.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(KelSaveScreenshot(m_form->grab().toImage(), QStringLiteral("image-editor.png")));
    }
};

// KEL_TEST_MAIN supplies the test executable's entry point for this class.
KEL_TEST_MAIN(TestEditorForm)
#include "tst_db_editor_form.moc"
