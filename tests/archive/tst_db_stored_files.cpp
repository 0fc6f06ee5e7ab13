// Stored files opened in the editor or with the desktop's program through a private temporary copy, a
// file's content replaced with the old one kept as a version, and a version opened.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestPicturesU.h"

#include "archive/FileExtractU.h"
#include "archive/StoredFileU.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/zprojectdocsU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QTemporaryDir>
#include <QtTest>

// Fixture for stored-file handling. Each test starts the application and seeds project 1001,
// document 2000 and the file rows 3001 to 3007. It swaps the desktop opener for a recorder and
// opens the project documents screen on project 1001, so every path the screen would hand to the
// desktop lands in m_opened.
class TestStoredFiles : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    QTemporaryDir m_cache;
    // Holds the files offered to the file-choice dialog as replacements. m_cache becomes
    // XDG_CACHE_HOME in initTestCase, so the extracted private copies land under it.
    QTemporaryDir m_disk;
    // Rebuilt by each init and reset in cleanup before StopApp, so the screen is destroyed while
    // the application still runs.
    std::unique_ptr<Tzprojectdocsf> m_screen;
    QList<QString> m_opened; // the files handed to the desktop

    void exec(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    // Inserts a file row under project 1001 and document 2000. The list follows the placeholder
    // order ID, ISFOLDER, NAME, FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB. A storage of 1 puts
    // the bytes in BIN_ON_DB, as aReplacementStoresTheBytesInTheDatabase expects after a
    // replacement. Row 3003 uses 0, and the folder row 3007 passes a null QVariant.
    void fileRow(int id, const QString& name, const QString& mime, const QString& ext, const QVariant& storage,
                 const QByteArray& content, int isFolder = 0)
    {
        exec(QStringLiteral(
                 "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, "
                 "FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (?, 1001, 2000, ?, ?, 'path', ?, ?, ?, ?)"),
             {id, isFolder, name, storage, mime, ext, content});
    }

    // The path is returned even when the file could not be written, so a failed write surfaces
    // later as a missing or empty chosen file.
    QString diskFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_disk.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return file.fileName();
    }

    // An unreadable path yields an empty array, which then fails the byte comparison instead of
    // throwing.
    QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Column order is NAME 0, FILE_MIME 1, FILE_EXT 2, BIN_ON_DB 3, FILE_OR_LOB 4. The result of
    // next() is not checked, so an unknown id gives invalid values rather than a failure.
    QSqlQuery row(int id)
    {
        QSqlQuery query = db().exec(QStringLiteral("SELECT NAME, FILE_MIME, FILE_EXT, BIN_ON_DB, FILE_OR_LOB FROM "
                                                   "{archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"),
                                    {id});
        query.next();
        return query;
    }

    // Returns -1 when the count query yields no row, which no expected count matches.
    int versions(int id)
    {
        QSqlQuery query = db().exec(
            QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = ?"), {id});
        return query.next() ? query.value(0).toInt() : -1;
    }

    // Moves the screen's folder dataset onto the row, so the screen's actions work on that file.
    void select(int id) { QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), id)); }

    // How the editor that `open` brings up shows its picture once it is on the screen at its own size.
    std::pair<TZoomMode, double> shownZoom(const std::function<void()>& open)
    {
        // zmPercent at 0 comes back unchanged if the editor never became exposed, which fails the
        // later fit-width check.
        std::pair<TZoomMode, double> zoom {zmPercent, 0};
        // The editor is shown and waited for so the scroll box lays out at its real size before
        // its zoom is read. It is then rejected, so nothing is saved.
        m_dialogs->answerDialog([&zoom](QDialog& dialog) {
            auto& editor = dynamic_cast<TEditImageForm&>(dialog);
            editor.show();
            if (QTest::qWaitForWindowExposed(&editor))
                zoom = {editor.ImageScrollBox->ZoomMode(), editor.ImageScrollBox->ZoomPercent()};
            return int(QDialog::Rejected);
        });
        // The queued answer only runs if open brings up a dialog.
        open();
        return zoom;
    }

private Q_SLOTS:
    // Runs once before any init, so KelExtractFolder resolves under the temporary cache for the
    // whole run, as the private-copy test checks.
    void initTestCase() { qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit()); }

    void init()
    {
        // If StartApp reports false, seeding and the screen are skipped.
        if (!StartApp())
            return;
        exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 0, 'الفرع')"));
        exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'مستند')"));
        // The MIME type is upper case while the extension is png and the bytes are a 40 by 30 PNG.
        // This row checks that the case of the type does not matter and that the type, not the
        // extension, decides.
        fileRow(3001, QStringLiteral("صورة"), QStringLiteral("IMAGE/JPEG"), QStringLiteral("png"), 1,
                KelPngBytes(40, 30));
        fileRow(3002, QStringLiteral("ملاحظات"), QStringLiteral("text/plain"), QStringLiteral("txt"), 1, "first text");
        fileRow(3003, QStringLiteral("خارج"), QStringLiteral("text/plain"), QStringLiteral("txt"), 0, QByteArray());
        fileRow(3004, QStringLiteral("فارغ"), QStringLiteral("text/plain"), QStringLiteral("txt"), 1, QByteArray());
        // image/jpg with text bytes: a type that is not taken as a picture, so the file goes to
        // the desktop instead.
        fileRow(3005, QStringLiteral("jpg بلا e"), QStringLiteral("image/jpg"), QStringLiteral("jpg"), 1,
                "not opened as a picture");
        // The name climbs out with ../ segments. aNameCannotLeaveTheFolder checks that its copy
        // still lands directly in the extract folder.
        fileRow(3006, QStringLiteral("../../هروب"), QStringLiteral("text/plain"), QStringLiteral("txt"), 1,
                "contained");
        fileRow(3007, QStringLiteral("مجلد"), QString(), QString(), QVariant(), QByteArray(), 1);
        m_opened.clear();
        // The recorder returns true so the screen treats the hand-off as successful while nothing
        // is launched.
        KelDesktopOpener() = [this](const QUrl& file) {
            m_opened << file.toLocalFile();
            return true;
        };
        m_screen = std::make_unique<Tzprojectdocsf>();
        // InitScreen runs before PrepareScreen, and only then can the project dataset be located.
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
    }

    void cleanup()
    {
        // Screen first, then the application, matching the setup order in reverse.
        m_screen.reset();
        StopApp();
    }

    void theImageTypeDecidesTheEditor_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<bool>("editor");
        // Only this row expects the editor. Every other row is expected to give one desktop
        // hand-off and the not-an-image notice.
        QTest::newRow("IMAGE/JPEG in capitals") << 3001 << true;
        QTest::newRow("image/jpg") << 3005 << false;
        QTest::newRow("text") << 3002 << false;
    }

    void theImageTypeDecidesTheEditor()
    {
        QFETCH(int, file);
        QFETCH(bool, editor);
        select(file);
        bool opened = false;
        // Records whether the dialog that came up is the image editor, then rejects it.
        m_dialogs->answerDialog([&opened](QDialog& dialog) {
            opened = dynamic_cast<TEditImageForm*>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        m_screen->EditFilePict();
        QCOMPARE(opened, editor);
        QCOMPARE(m_opened.size(), editor ? 0 : 1);
        QCOMPARE(m_dialogs->messageTexts(), editor ? QStringList() : QStringList {KelStoredFile::NotAnImageNotice});
    }

    void aFileOpensFromAPrivateCopy()
    {
        select(3002);
        m_screen->EditFilePict();
        m_screen->EditFilePict(); // within the same second: a second copy, the first left alone
        // Two calls give two distinct paths, so each copy has its own name even within one second.
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(m_opened[0] != m_opened[1]);
        for (const QString& path : m_opened) {
            const QFileInfo copy(path);
            QVERIFY(copy.absolutePath().startsWith(m_cache.path())); // the user's cache, not beside the program
            QVERIFY(copy.fileName().contains(QStringLiteral("ملاحظات")));
            QCOMPARE(copy.suffix(), QStringLiteral("txt"));
            QCOMPARE(readAll(path), QByteArray("first text"));
        }
        // The mask 0x0077 is Qt's group and other permission bits, so the folder must grant rights
        // to its owner only.
        QCOMPARE(QFileInfo(m_opened[0]).dir().absolutePath(), KelExtractFolder());
        QCOMPARE(QFile::permissions(KelExtractFolder()) & 0x0077, QFileDevice::Permissions());
    }

    void aNameCannotLeaveTheFolder()
    {
        select(3006);
        m_screen->EditFilePict();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened[0]).absolutePath(), KelExtractFolder());
        QCOMPARE(readAll(m_opened[0]), QByteArray("contained"));
    }

    void contentOutsideTheDatabaseOrEmptyOpensNothing()
    {
        // Row 3003 keeps its content outside the database: the screen shows the notice and opens
        // nothing.
        select(3003);
        m_screen->EditFilePict();
        QCOMPARE(m_dialogs->messageTexts(), QStringList {KelStoredFile::NotAnImageNotice});
        select(3004);
        // Row 3004 is stored in the database but empty, and that case throws instead.
        QVERIFY_THROWS_EXCEPTION(EKelError, m_screen->EditFilePict());
        QVERIFY(m_opened.isEmpty());
    }

    void oldCopiesGoAtStartUp()
    {
        const QString folder = KelExtractFolder();
        QFile old(QDir(folder).filePath(QStringLiteral("old.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // One file is backdated eight days and one is fresh, so the age limit used by
        // KelRemoveOldExtracts lies somewhere between them.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-8), QFileDevice::FileModificationTime));
        old.close();
        QFile recent(QDir(folder).filePath(QStringLiteral("recent.txt")));
        QVERIFY(recent.open(QIODevice::WriteOnly));
        recent.close();
        KelRemoveOldExtracts();
        QVERIFY(!old.exists());
        QVERIFY(recent.exists());
    }

    void twoReplacementsLeaveTwoVersionsAndTheSecondFile()
    {
        select(3002);
        // Each replacement queues its own answer. The name, MIME type and extension of the row
        // then follow the last chosen file: two.png gives image/png and png.
        m_dialogs->answerFile(diskFile(QStringLiteral("one.pdf"), "%PDF-1.4 one"));
        m_screen->ReplaceFileContent();
        m_dialogs->answerFile(diskFile(QStringLiteral("two.png"), KelPngBytes(20, 10)));
        m_screen->ReplaceFileContent();
        QSqlQuery file = row(3002);
        QCOMPARE(file.value(0).toString(), QStringLiteral("two.png"));
        QCOMPARE(file.value(1).toString(), QStringLiteral("image/png"));
        QCOMPARE(file.value(2).toString(), QStringLiteral("png"));
        QCOMPARE(file.value(3).toByteArray(), KelPngBytes(20, 10));
        // Each replacement keeps the previous content as one version, so two replacements give
        // two.
        QCOMPARE(versions(3002), 2);
        QCOMPARE(m_screen->qVersions->RecordCount(), 2); // the list follows at once
        // The replacement leaves the folder dataset on the same row.
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("ID")), QStringLiteral("3002"));
    }

    void aReplacementStoresTheBytesInTheDatabase()
    {
        // Row 3003 starts with FILE_OR_LOB 0, and replacing it switches the row to database
        // storage.
        select(3003);
        m_dialogs->answerFile(diskFile(QStringLiteral("in.txt"), "now stored"));
        m_screen->ReplaceFileContent();
        QCOMPARE(row(3003).value(4).toInt(), 1);
        // Selected again so that opening reads the replaced row.
        select(3003);
        m_screen->EditFilePict();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(readAll(m_opened[0]), QByteArray("now stored"));
    }

    void refusedReplacementsChangeNothing_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("chosen");
        // A folder row gets no queued file. An unreadable path does get one, and the replacement
        // must consume it.
        QTest::newRow("a folder") << 3007 << QString();
        QTest::newRow("an unreadable file") << 3002 << QStringLiteral("/nonexistent/missing.txt");
    }

    void refusedReplacementsChangeNothing()
    {
        QFETCH(int, file);
        QFETCH(QString, chosen);
        select(file);
        const QByteArray before = row(file).value(3).toByteArray();
        if (!chosen.isEmpty())
            m_dialogs->answerFile(chosen);
        try {
            m_screen->ReplaceFileContent();
            QFAIL("replaced");
        } catch (const EKelAbort&) {
            QCOMPARE(m_dialogs->messageTexts(), QStringList {KelStoredFile::FolderRefusal});
        } catch (const EKelError& error) {
            QVERIFY(error.message().contains(chosen));
        }
        // Neither refusal may leave a version or change the stored bytes.
        QCOMPARE(versions(file), 0);
        QCOMPARE(row(file).value(3).toByteArray(), before);
        // Any queued answer must have been consumed, so the unreadable path was actually offered
        // and read.
        QCOMPARE(m_dialogs->unusedAnswers(), 0);
    }

    void aFolderRowIsNeverGivenContent()
    {
        // Calls the store directly, bypassing the screen's own folder check, to show that the
        // store refuses a folder row too.
        QVERIFY_THROWS_EXCEPTION(EKelError,
                                 KelStoredFile::ReplaceContent(db(), 3007, diskFile(QStringLiteral("x.txt"), "x")));
        QCOMPARE(versions(3007), 0); // the version made first went with the refusal
        QVERIFY(row(3007).value(3).isNull());
        QCOMPARE(row(3007).value(0).toString(), QStringLiteral("مجلد"));
    }

    void aVersionOpensWithItsOwnContent()
    {
        select(3002);
        m_dialogs->answerFile(diskFile(QStringLiteral("new.txt"), "second text"));
        m_screen->ReplaceFileContent();
        QCOMPARE(m_screen->qVersions->RecordCount(), 1);
        // The single version holds "first text". Being text, it goes through the desktop with the
        // notice, like a current file.
        m_screen->OpenVersion();
        QCOMPARE(m_dialogs->messageTexts().last(), KelStoredFile::NotAnImageNotice);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(readAll(m_opened[0]), QByteArray("first text"));
    }

    void aPictureVersionShowsItsOwnPictureAwayFromTheArchive()
    {
        select(3001);
        m_dialogs->answerFile(diskFile(QStringLiteral("wide.png"), KelPngBytes(64, 16)));
        m_screen->ReplaceFileContent();
        // Reselected after the replacement, so the versions list belongs to 3001 before
        // OpenVersion.
        select(3001);
        QSize shown;
        // Starts at 0, whose string is "0" and not empty, so the final check also proves the
        // dialog answer ran.
        QVariant fileRow = 0;
        m_dialogs->answerDialog([&](QDialog& dialog) {
            auto& editor = dynamic_cast<TEditImageForm&>(dialog);
            shown = QSize(editor.ImageScrollBox->Graphic().Width(), editor.ImageScrollBox->Graphic().Height());
            fileRow = editor.FileId();
            return int(QDialog::Rejected);
        });
        m_screen->OpenVersion();
        // The current content is now 64 by 16, so 40 by 30 can only come from the version.
        QCOMPARE(shown, QSize(40, 30));        // the old picture, not the file's current one
        QVERIFY(fileRow.toString().isEmpty()); // a save cannot reach the archive row
    }

    void aPictureVersionShowsFittedAsItsFileDoes()
    {
        // A page wider than the editor: fitted, it shows at well under its own size.
        fileRow(3008, QStringLiteral("عريضة"), QStringLiteral("image/png"), QStringLiteral("png"), 1,
                KelPngBytes(3000, 60));
        // The row is added after the screen opened, so the dataset must be refreshed before it can
        // be located.
        m_screen->VyQFolders->Refresh();
        select(3008);
        // Replaced with a picture of the same size, so the version and the current file hold
        // equally wide pictures.
        m_dialogs->answerFile(diskFile(QStringLiteral("wide.png"), KelPngBytes(3000, 60)));
        m_screen->ReplaceFileContent();
        select(3008);
        const auto file = shownZoom([this] { m_screen->EditFilePict(); });
        const auto version = shownZoom([this] { m_screen->OpenVersion(); });
        QCOMPARE(file.first, zmFitWidth);
        // A 3000-pixel-wide page fitted to the editor shows somewhere between 5 and 100 percent.
        // The message prints the actual value on failure.
        QVERIFY2(file.second > 5 && file.second < 100, qPrintable(QString::number(file.second)));
        QCOMPARE(version.first, file.first);
        // The version must come up in the same mode and at the same percent as the file.
        QCOMPARE(version.second, file.second);
    }
};

KEL_TEST_MAIN(TestStoredFiles)
#include "tst_db_stored_files.moc"
