// The backup screen and its log on the backend under test, and the restore
// of what it made: a cancelled dialog, a run logged from start to end, a
// missing tool and a folder that cannot be written ending with the row
// completed, a round trip with equal row counts, and refused dumps.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "admin/KelDbExpU.h"
#include "admin/KelExpQU.h"
#include "admin/KelRestoreU.h"
#include "core/KelSetModelU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/mainform/KelFormAppU.h"

#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>

// Drives the backup screen, its export log screen and the restore class against a new application
// started for each test and logged in under one account. Each test builds a screen through
// openScreen, which runs InitScreen, PrepareScreen and OpenData in that order. runExport queues
// the save dialog's answer with the fixture's dialog stub, presses the export action and waits for
// ExportEnded. backUp chains the two to leave a dump and its manifest in m_files, and the restore
// tests load that dump into a second test database. Results are read from the KEL_BACKUP rows, the
// memo's lines, the files' permissions and row counts compared with the manifest.
class TestBackup : public QObject, public TKelAppFixture<TKelFormApp> {
    Q_OBJECT

    QTemporaryDir m_settings;
    // Holds every dump and manifest the tests write; it lives as long as the test object, so all
    // tests share the one folder.
    QTemporaryDir m_files;

    // Runs a query with optional bound values on the fixture's database and returns the single
    // value KelScalar yields.
    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }
    // Counts the backup log's rows: a cancelled dialog must leave 0 and one export exactly 1.
    int logRows() { return scalar(QStringLiteral("SELECT count(*) FROM {manager}.KEL_BACKUP")).toInt(); }

    std::unique_ptr<TKelDbExpF> openScreen()
    {
        // The three calls run in this order before any action is pressed; the tests below rely on
        // the screen being fully opened.
        auto screen = std::make_unique<TKelDbExpF>();
        screen->InitScreen();
        screen->PrepareScreen();
        screen->OpenData();
        return screen;
    }

    // Presses "تنفيذ التصدير" with `chosen` as the save dialog's answer and waits for the end.
    void runExport(TKelDbExpF& screen, const QString& chosen)
    {
        // The answer is queued before the action runs, because the save dialog is shown from
        // inside RunAction.
        m_dialogs->answerFile(chosen);
        // The spy is attached before the action, so an export that ends inside RunAction is still
        // counted.
        QSignalSpy ended(&screen, &TKelDbExpF::ExportEnded);
        screen.VyRActions->RunAction(screen.ExportAction);
        // A size of 1 covers a run that ended synchronously; otherwise the spy waits up to 60
        // seconds for the dump tool.
        QVERIFY(ended.size() == 1 || ended.wait(60000));
    }

    // The source of the backups: the test database with the session's account.
    TKelBackupSource source() const { return {m_db->address(), m_app->DB->Connection.names(), QString(), QString()}; }

    // A backup of the test database made on the screen; its dump file.
    QString backUp()
    {
        // The chosen name has no extension; the log test below finds the file logged as round.Dmp,
        // so the screen adds it.
        auto screen = openScreen();
        runExport(*screen, m_files.filePath(QStringLiteral("round")));
        // Empty when no run object was made, as after a cancelled dialog.
        return screen->Run ? screen->Run->DumpFile : QString();
    }

    void addContent()
    {
        // Adds rows beyond the seeded ones, so the row counts compared after a restore include
        // data written by the test, and project 501 can be looked up by name afterwards.
        db().exec(
            QStringLiteral("INSERT INTO {manager}.KEL_USER (USRNAME, LOCKD) VALUES ('سالم', 'لا'), ('هدى', 'نعم')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, NAME) VALUES (501, 'مشروع محفوظ')"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both settings formats of the user scope point into a temporary folder, so the tests
        // neither read nor change the real user's settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void init()
    {
        if (!StartApp([](TKelFormApp& app) { app.AppData.setExpPrefix(QStringLiteral("Kel_")); }))
            return;
        // Every run below is logged under this account; runIsLoggedFromStartToEnd checks USRNAME
        // against it.
        KelLogInAs(*m_app, QStringLiteral("المدير"));
    }

    // Stopping the app after each test lets init start a new one, so each test sees its own log.
    void cleanup() { StopApp(); }

    void cancelledDialogWritesNoRow()
    {
        auto screen = openScreen();
        QCOMPARE(screen->Title, QStringLiteral("تصدير نسخة احتياطية"));
        // No answer was queued, so the stub cancels the save dialog: one dialog is shown, and
        // neither a run object nor a log row is made.
        screen->VyRActions->RunAction(screen->ExportAction);
        QCOMPARE(m_dialogs->shown.size(), 1);
        QCOMPARE(m_dialogs->shown.first().kind, QStringLiteral("save"));
        QVERIFY(!screen->Run);
        QCOMPARE(logRows(), 0);
    }

    void runIsLoggedFromStartToEnd()
    {
        auto screen = openScreen();
        // The chosen "nightly.zip" becomes "nightly.Dmp" in the same folder: the screen replaces
        // the extension.
        runExport(*screen, m_files.filePath(QStringLiteral("nightly.zip")));
        const QString dump = m_files.filePath(QStringLiteral("nightly.Dmp"));
        QVERIFY(QFileInfo::exists(dump));
        // The manifest sits at the path PathOf derives from the dump.
        QVERIFY(QFileInfo::exists(TKelBackupManifest::PathOf(dump)));
        // The dump holds the archive and its password hashes: its owner's alone.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Masking with the group and other bits must leave nothing, so only the owner can read or
        // write each file.
        QCOMPARE(QFile::permissions(dump) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(TKelBackupManifest::PathOf(dump)) & others, QFileDevice::Permissions());
        QSqlQuery row =
            db().exec(QStringLiteral("SELECT FILENAME, FILEDIR, FILE_SIZE, BACK_OPT, BACK_RES, USRNAME, SDAT, EDATE "
                                     "FROM {manager}.KEL_BACKUP"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("nightly.Dmp"));
        QCOMPARE(row.value(1).toString(), m_files.path());
        // FILE_SIZE holds whole KiB by integer division: a 5000-byte dump is logged as 4.
        QCOMPARE(row.value(2).toLongLong(), QFileInfo(dump).size() / 1024);
        QCOMPARE(row.value(3).toString(), QStringLiteral("full"));
        // One row carries the whole run: success result, the logged-in account, and both start and
        // end times set.
        QCOMPARE(row.value(4).toString(), TKelBackupRun::Succeeded);
        QCOMPARE(row.value(5).toString(), QStringLiteral("المدير"));
        QVERIFY(!row.value(6).isNull());
        QVERIFY(!row.value(7).isNull());
        // Exactly one row, so the start and end of the run updated the same record.
        QVERIFY(!row.next());
        const QStringList memo = screen->MemoLines->stringList();
        // The message prints the memo when it is too short to hold the two closing lines.
        QVERIFY2(memo.size() >= 2, qPrintable(memo.join(QLatin1Char('\n'))));
        QVERIFY(memo.at(memo.size() - 2).contains(TKelBackupRun::Finished));
        // The last line is the size of the dump in KelSizeText's form after SizePrefix, and the
        // line before it holds Finished.
        QVERIFY(memo.constLast().contains(TKelBackupRun::SizePrefix + KelSizeText(QFileInfo(dump).size())));
    }

    void memoKeepsItsNewestLineInSight()
    {
        auto screen = openScreen();
        // The memo has to be laid out and shown before visualRect and the viewport's rectangle
        // give real geometry.
        screen->resize(800, 300);
        screen->show();
        // Lines go through the app log's MirrorLine, which the screen copies into MemoLines; 60
        // lines overflow a 300-pixel-high window.
        for (int line = 0; line < 60; ++line) // more lines than the memo shows at once, as pg_dump writes
            m_app->Log->MirrorLine(QStringLiteral("سطر %1").arg(line), QString(), QDateTime::currentDateTime(),
                                   QString(), QString());
        // Processing events lets the view lay out and scroll before its geometry is read.
        QCoreApplication::processEvents();
        const QRect newest = screen->Memo->visualRect(screen->MemoLines->index(59));
        QVERIFY(newest.isValid());
        // Row 59 is the newest line; its rectangle lying inside the viewport shows the memo
        // scrolled to the end.
        QVERIFY(screen->Memo->viewport()->rect().contains(newest));
    }

    void pageStaysOpenWhileARunGoes()
    {
        auto screen = openScreen();
        // A run is built by hand with "sleep 30" as its command, so a tool process is running
        // without a real backup.
        screen->Run = std::make_unique<TKelBackupRun>(db(), source(), QStringLiteral("test"));
        screen->Run->Command.Program = QStringLiteral("sleep");
        screen->Run->Command.Arguments = {QStringLiteral("30")};
        screen->Run->Command.Execute();
        bool allowClose = true;
        // CanClosePage clears allowClose while the run's command is still going.
        screen->CanClosePage(nullptr, allowClose);
        QVERIFY(!allowClose);
        screen->Run.reset(); // ends the tool
        allowClose = true;
        screen->CanClosePage(nullptr, allowClose);
        QVERIFY(allowClose);
    }

    void failedRunCompletesItsRow_data()
    {
        QTest::addColumn<bool>("toolMissing");
        QTest::newRow("folder that does not exist") << false;
        QTest::newRow("tool missing") << true;
    }

    void failedRunCompletesItsRow()
    {
        // The two rows fail at different points: one cannot find the dump program, the other
        // cannot write the chosen folder.
        QFETCH(bool, toolMissing);
        if (toolMissing && m_db->address().backend == TKelBackend::SQLite)
            QSKIP("the embedded archive is copied in-process: no tool to miss");
        const QByteArray path = qgetenv("PATH");
        // PATH points at the test's files folder, which holds no dump program.
        if (toolMissing)
            qputenv("PATH", m_files.path().toUtf8());
        auto screen = openScreen();
        runExport(*screen,
                  toolMissing ? m_files.filePath(QStringLiteral("x")) : QStringLiteral("/nonexistent-kel-folder/x"));
        // PATH is restored before the checks below, so a failed check does not leave later tests
        // without the tool.
        qputenv("PATH", path);
        QSqlQuery row = db().exec(QStringLiteral("SELECT BACK_RES, EDATE, FILE_SIZE FROM {manager}.KEL_BACKUP"));
        QVERIFY(row.next());
        // A failed run still ends its row: result starting with FailedPrefix, end date set and a
        // size of 0; the memo carries the same failure.
        QVERIFY2(row.value(0).toString().startsWith(TKelBackupRun::FailedPrefix), qPrintable(row.value(0).toString()));
        QVERIFY(!row.value(1).isNull());
        QCOMPARE(row.value(2).toLongLong(), 0);
        QVERIFY(screen->MemoLines->stringList().join(QLatin1Char('\n')).contains(TKelBackupRun::FailedPrefix));
    }

    void exportLogListsAndDeletesRuns()
    {
        // One export, so the log screen must list exactly one row, named round.Dmp.
        backUp();
        auto log = std::make_unique<TKelExpQF>();
        log->InitScreen();
        log->PrepareScreen();
        log->OpenData();
        QCOMPARE(log->Title, QStringLiteral("استعلام عمليات التصدير"));
        QCOMPARE(log->VyQ->RecordCount(), 1);
        QCOMPARE(log->VyQ->AsString(QStringLiteral("FILENAME")), QStringLiteral("round.Dmp"));
        // The folder shows as a left-to-right run in the right-to-left grid.
        const QString folder = log->VyQ->AsString(QStringLiteral("FILEDIR"));
        QVERIFY(folder.startsWith(QLatin1Char('/')));
        const TKelSetModel* shown = log->VyDBGrid1->kelModel();
        // The stored folder stays a plain absolute path in the query, while the grid's model cell
        // holds KelPathText of it.
        QCOMPARE(shown->index(0, shown->columnOf(QStringLiteral("FILEDIR"))).data().toString(), KelPathText(folder));
        // The command's confirmation, then the deletion's own.
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_dialogs->answerMessage(QMessageBox::Ok);
        log->VyRActions->RunAction(log->DeleteAction);
        QCOMPARE(m_dialogs->messageTexts(), QStringList(2, QStringLiteral("هل تريد حذف السجل المحدد؟")));
        // After both confirmations the row is gone from KEL_BACKUP.
        QCOMPARE(logRows(), 0);
    }

    void restoreGivesTheSameRows()
    {
        addContent();
        const QString dump = backUp();
        const TKelBackupManifest manifest = TKelBackupManifest::Read(TKelBackupManifest::PathOf(dump));
        // The manifest records one count per table, equal to the live database at backup time;
        // more than 10 entries rules out a short or empty manifest.
        QCOMPARE(manifest.RowCounts, KelRowCounts(db()));
        QVERIFY(manifest.RowCounts.size() > 10);

        TKelTestDatabase target;
        // The target is opened once through a throwaway connection, closed at the block's end,
        // before the restore connects under its own name.
        KEL_REQUIRE_DATABASE(target);
        {
            TKelConnection empty(QStringLiteral("make_empty"));
            target.open(empty, false);
        }
        TKelConnection restored(QStringLiteral("restored"));
        QStringList progress;
        // The restore fills `restored` at the target's address with the session's account names;
        // the callback collects each progress line.
        TKelRestore restore(restored, {target.address(), source().Names, QString(), QString()},
                            [&progress](const QString& line) { progress << line; });
        // The second argument is the replace flag; false restores only into a database without an
        // archive.
        restore.Run(dump, false);
        QCOMPARE(KelRowCounts(restored), manifest.RowCounts);
        // Row counts and the schema version must both equal what the manifest recorded.
        QCOMPARE(TKelSchema::databaseVersion(restored), manifest.SchemaVersion);
        QCOMPARE(KelScalar(restored, QStringLiteral("SELECT NAME FROM {archive}.VYPROJECTS WHERE ID = 501")).toString(),
                 QStringLiteral("مشروع محفوظ"));
        QVERIFY(progress.constLast().startsWith(QStringLiteral("تمت الاستعادة")));

        // Now it holds data: a second restore is refused unless it replaces.
        QVERIFY_THROWS_EXCEPTION(EKelError, restore.Run(dump, false));
        // Deleting project 501 makes the replacing restore bring it back, so the counts match the
        // manifest again.
        restored.exec(QStringLiteral("DELETE FROM {archive}.VYPROJECTS WHERE ID = 501"));
        restore.Run(dump, true);
        QCOMPARE(KelRowCounts(restored), manifest.RowCounts);
    }

    void restoredRowsAreCheckedAgainstTheManifest_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<bool>("restores");
        QTest::newRow("a table's rows differ") << QStringLiteral("VYPROJECTS") << qint64(1) << false;
        // Manifests of earlier backups also counted the text indexes, whose rows their shadow tables hold.
        QTest::newRow("an earlier manifest names a text index")
            << QStringLiteral("VYPROJ_DOCS_FOLDERS_NAMES") << qint64(0) << true;
    }

    void restoredRowsAreCheckedAgainstTheManifest()
    {
        QFETCH(QString, table);
        QFETCH(qint64, change);
        QFETCH(bool, restores);
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::SQLite)
            QSKIP("the manifest names tables as the embedded archive does");
        addContent();
        const QString dump = backUp();
        TKelBackupManifest manifest = TKelBackupManifest::Read(TKelBackupManifest::PathOf(dump));
        // For the zero-change row the table must be absent from the manifest, so the edit adds an
        // entry rather than reusing one.
        QVERIFY(change != 0 || !manifest.RowCounts.contains(table));
        // The entry is set to the live count plus change: with 3 projects and change 1 the
        // manifest says 4 while the dump restores 3, and the restore must name VYPROJECTS.
        manifest.RowCounts[table] =
            KelScalar(db(), QStringLiteral("SELECT count(*) FROM ") + table).toLongLong() + change;
        // The edited manifest replaces the one beside the dump, so the restore reads the changed
        // counts.
        manifest.Write(TKelBackupManifest::PathOf(dump));
        TKelTestDatabase target;
        KEL_REQUIRE_DATABASE(target);
        TKelConnection restored(QStringLiteral("restored"));
        TKelRestore restore(restored, {target.address(), source().Names, QString(), QString()}, [](const QString&) {});
        try {
            restore.Run(dump, true);
            // Success is only right for the row that expects it; a refusal must expect failure and
            // name the table.
            QVERIFY(restores);
        } catch (const EKelError& error) {
            QVERIFY2(!restores, qPrintable(error.message()));
            QVERIFY2(error.message().contains(table), qPrintable(error.message()));
        }
    }

    void damagedDumpIsRefusedBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated") << QStringLiteral("truncate");
        QTest::newRow("not ours") << QStringLiteral("foreign");
        QTest::newRow("no manifest") << QStringLiteral("manifest");
        QTest::newRow("one byte altered") << QStringLiteral("altered");
    }

    void damagedDumpIsRefusedBeforeAnyWrite()
    {
        QFETCH(QString, damage);
        const QString dump = backUp();
        if (damage == QLatin1String("truncate")) {
            QFile file(dump);
            // Halving the size cuts the dump's end off.
            QVERIFY(file.resize(file.size() / 2));
        } else if (damage == QLatin1String("foreign")) {
            QFile file(dump);
            // Opening write-only truncates, so the file holds nothing but 4096 'x' bytes.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (damage == QLatin1String("altered")) {
            QFile file(dump);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() / 2));
            // peek reads the middle byte without moving the position, so the write below replaces
            // that same byte.
            const char byte = file.peek(1).at(0);
            // Any nonzero XOR mask changes the byte, so exactly one byte differs.
            file.write(QByteArray(1, char(byte ^ 0x5a)));
        } else {
            // The dump stays whole but has no manifest beside it.
            QVERIFY(QFile::remove(TKelBackupManifest::PathOf(dump)));
        }
        TKelTestDatabase target;
        KEL_REQUIRE_DATABASE(target);
        {
            TKelConnection empty(QStringLiteral("make_empty"));
            target.open(empty, false);
        }
        TKelConnection restored(QStringLiteral("restored"));
        TKelRestore restore(restored, {target.address(), source().Names, QString(), QString()}, [](const QString&) {});
        try {
            restore.Run(dump, true);
            QFAIL("a damaged dump was restored");
        } catch (const EKelError& error) {
            // Every kind of damage ends in the same NotOurs message, naming the dump's path.
            QVERIFY2(error.message().contains(TKelRestore::NotOurs.arg(dump)), qPrintable(error.message()));
        }
        restored.open(target.address(), QString(), QString());
        // The target is still empty, so the check came before any write.
        QCOMPARE(TKelSchema::inspect(restored), TKelSchema::State::Empty);
        // For an SQLite target, the ".restoring" file beside it must not remain either.
        if (!target.address().sqliteFile.isEmpty())
            QVERIFY(!QFileInfo::exists(target.address().sqliteFile + QStringLiteral(".restoring")));
    }
};

KEL_TEST_MAIN(TestBackup)
#include "tst_db_backup.moc"
