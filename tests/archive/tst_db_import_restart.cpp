// A server restart in the middle of an import: the import ends with its own
// report (what is stored, what is not, by name), nothing half-stored stays
// behind, and the next import works at once.
#include "KelTestMainU.h"
#include "KelServerRestartU.h"
#include "KelTestDbU.h"

#include "archive/FileIntakeU.h"
#include "db/KelErrorsU.h"

#include <QTemporaryDir>

class TestImportRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restartDuringImportEndsWithItsReport()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::PostgreSQL)
            QSKIP("a database file has no server that restarts");
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("import"));
        db.open(connection);
        connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (90400, 0, 'p')"));
        connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (90500, 90400, 'd')"));
        QTemporaryDir folder;
        QStringList files;
        for (const char* name : {"first.txt", "second.txt", "third.txt"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
            files << file.fileName();
        }
        const TKelImportTarget target{90400, 90500, QVariant()};
        // The import's session is busy streaming while it reports progress.
        const qlonglong session = KelServerSession(connection);
        const auto restartAfterFirst = [&](int done, int) {
            if (done == 1)
                KelEndServerSession(session);
            return true;
        };
        try {
            KelImportFiles(connection, files, target, restartAfterFirst);
            QFAIL("the import did not notice the restart");
        } catch (const EKelImportError& report) {
            QVERIFY(report.Stored.isEmpty()); // the only batch went with the session
            for (const QString& file : files)
                QVERIFY2(report.message().contains(file), qPrintable(report.message()));
        }
        const auto storedRows = [&] {
            return KelScalar(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS")).toInt();
        };
        QCOMPARE(storedRows(), 0);
        QCOMPARE(KelImportFiles(connection, files, target, {}).size(), files.size());
        QCOMPARE(storedRows(), files.size());
    }
};

KEL_TEST_GUILESS_MAIN(TestImportRestart)
#include "tst_db_import_restart.moc"
