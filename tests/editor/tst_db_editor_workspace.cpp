// The workspace's way into the image editor: "تحرير صورة" opens the current file row, "مسح صورة" a new
// page of the current document, and the files list shows what the editor stored once it closes.
#include "KelTestMainU.h"
#include "KelRunCommandU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestPicturesU.h"
#include "tests/imaging/ImagingTestSupport.h"

#include "archive/editor/EditImageFormU.h"
#include "archive/zprojectdocsU.h"
#include "core/KelSetU.h"
#include "framework/actions/KelactionsU.h"
#include "imaging/scan/ScannerU.h"

#include <QTest>

// Each test starts the application, seeds project 1001, document 2000, a PNG file row 3001 and a
// text row 3002, and opens the project documents screen with project 1001 current; dialogs the
// commands open are handled by answers queued on m_dialogs.
class TestEditorWorkspace : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<Tzprojectdocsf> m_screen;

    void exec(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    // Runs a command of the files bar as its button does.
    void run(const QString& caption) { KelRunCommand(*m_screen->FolderAction, caption); }

private Q_SLOTS:
    // InitScreen runs before PrepareScreen, and locating project 1001 has to succeed for the file
    // list to hold the document's rows.
    void init()
    {
        if (!StartApp())
            return;
        exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 0, 'الفرع')"));
        exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'مستند')"));
        exec(
            QStringLiteral(
                "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB, FILE_MIME, "
                "FILE_EXT, BIN_ON_DB) VALUES (3001, 1001, 2000, 0, 'صورة', 1, 'image/png', 'png', ?)"),
            {KelPngBytes()});
        exec(QStringLiteral(
            "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB, FILE_MIME, "
            "FILE_EXT) VALUES (3002, 1001, 2000, 0, 'نص', 1, 'text/plain', 'txt')"));
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
    }

    // The screen is destroyed before StopApp, while the application it was built in still exists.
    void cleanup()
    {
        m_screen.reset();
        StopApp();
    }

    // The files bar's first four commands, in this order: add folder, edit image, add image, scan
    // image.
    void theFilesBarHoldsBothCommandsInTheirPlaces()
    {
        QStringList captions;
        for (TKelAction* candidate : m_screen->FolderAction->Actions())
            captions << candidate->text();
        QCOMPARE(captions.mid(0, 4), (QStringList {"إضافة مجلد", "تحرير صورة", "إضافة صورة", "مسح صورة"}));
    }

    // The queued answer turns and saves the image from inside the open editor and then closes it;
    // an unused count of 0 shows the editor was opened, and after closing row 3001 stays current
    // and its versions list holds the old content.
    void editingAnImageRowOpensItAndShowsWhatWasSaved()
    {
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 3001));
        QVariant opened;
        m_dialogs->answerDialog([&opened](QDialog& dialog) {
            auto& editor = dynamic_cast<TEditImageForm&>(dialog);
            opened = editor.FileId();
            editor.actnRotate90->trigger();
            editor.SavePictToDBClick();
            return int(QDialog::Rejected);
        });
        run(QStringLiteral("تحرير صورة"));
        QCOMPARE(opened.toInt(), 3001);
        QCOMPARE(m_dialogs->unusedAnswers(), 0);
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("ID")), QStringLiteral("3001")); // the row stays chosen
        QCOMPARE(m_screen->qVersions->RecordCount(), 1); // the old content, re-read with the list
    }

    // For the text row no dialog is opened, so the queued answer stays unused.
    void aRowThatIsNoImageOpensNoEditor()
    {
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 3002));
        m_dialogs->answerDialog([](QDialog&) { return int(QDialog::Rejected); });
        run(QStringLiteral("تحرير صورة"));
        QCOMPARE(m_dialogs->unusedAnswers(), 1);
    }

    // A 50x70 colour page is handed to the editor as a scanned page and saved; the editor receives
    // the current document and project, the list grows to three rows with the new jpg row current,
    // and vyq2's FILE_CO then reads "3".
    void aScannedPageOfTheDocumentShowsAtOnce()
    {
        QVariant document, project;
        m_dialogs->answerDialog([&](QDialog& dialog) {
            auto& editor = dynamic_cast<TEditImageForm&>(dialog);
            document = editor.DocId();
            project = editor.ProjectId();
            TScanInfo info;
            editor.ScannedPageArrived(std::make_unique<TDibGraphic>(PatternGraphic(50, 70, QImage::Format_RGB888)), 200,
                                      info, 200);
            editor.SavePictToDBClick();
            return int(QDialog::Rejected);
        });
        run(QStringLiteral("مسح صورة"));
        QCOMPARE(document.toInt(), 2000);
        QCOMPARE(project.toInt(), 1001);
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 3);
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("FILE_EXT")),
                 QStringLiteral("jpg")); // the new row is current
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("FILE_CO")), QStringLiteral("3"));
    }
};

// The test class is declared in this .cpp, so its moc output is included at the end.
KEL_TEST_MAIN(TestEditorWorkspace)
#include "tst_db_editor_workspace.moc"
