// The connection's life on the backend under test: a server that restarts
// under an open connection, the files of a database the program creates, and
// what becomes of the pages a deletion frees.
#include "KelTestMainU.h"
#include "KelServerRestartU.h"
#include "KelTestDbU.h"

#include "db/KelErrorsU.h"
#include "db/KelRowReaderU.h"
#include "db/KelSchemaU.h"

#include <optional>

namespace {
const QString probeTable = QStringLiteral("KEL_RESTART_PROBE");

qlonglong probeRows(TKelConnection& connection)
{
    return KelScalar(connection, QStringLiteral("SELECT count(*) FROM ") + probeTable).toLongLong();
}

// Files the program creates are their owner's alone.
const QFileDevice::Permissions everyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

enum class Kind { PreparedWrite, CatalogueRead, BinaryWrite, RowReader };

// A content that cannot be mistaken for anything else in a database file.
const QByteArray freedPagesMark = QByteArray("kel-freed-pages-mark;").repeated(4000);

// Whether the database file (its log folded in) still holds the mark anywhere, freed pages included.
bool freedPagesMarkInFile(TKelConnection& connection, const TKelTestDatabase& db)
{
    connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QFile file(TKelServiceAddress::parse(db.service()).sqliteFile);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(freedPagesMark.left(200));
}
} // namespace

Q_DECLARE_METATYPE(Kind)

class TestDbConnection : public QObject {
    Q_OBJECT

    static void runStatement(TKelConnection& connection, Kind kind)
    {
        const QString insert = QStringLiteral("INSERT INTO ") + probeTable + QStringLiteral(" (ID, DATA) VALUES (?, ?)");
        switch (kind) {
        case Kind::PreparedWrite:
            connection.exec(insert, {probeRows(connection) + 1, QByteArray("a")});
            break;
        case Kind::CatalogueRead:
            connection.run(QStringLiteral("session.server_date")).next();
            break;
        case Kind::BinaryWrite:
            connection.execBinary(insert, {probeRows(connection) + 1, QByteArray("b")});
            break;
        case Kind::RowReader:
            KelReadRows(connection, QStringLiteral("SELECT ID FROM ") + probeTable, {}, [](const auto&) {},
                        [](const TKelCell*) {});
            break;
        }
    }

    static void insertProbeRow(TKelConnection& connection, const QByteArray& data)
    {
        connection.exec(QStringLiteral("INSERT INTO ") + probeTable + QStringLiteral(" (ID, DATA) VALUES (?, ?)"),
                        {probeRows(connection) + 1, data});
    }

    static void openProbe(const TKelTestDatabase& db, TKelConnection& connection)
    {
        db.open(connection);
        connection.exec(QStringLiteral("CREATE TABLE ") + probeTable + QStringLiteral(" (ID INTEGER, DATA BYTEA)"));
    }

private Q_SLOTS:
    void createdDatabaseFilesAreTheOwnersAlone()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::SQLite)
            QSKIP("a server keeps its own files");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("new/archive"));
        const QString file = folder + QStringLiteral("/archive.sqlite");
        TKelConnection connection(QStringLiteral("files"));
        connection.open(TKelServiceAddress::parse(file), QString(), QString());
        TKelSchema::upgrade(connection);
        connection.run(QStringLiteral("session.next_id")).next(); // a write: the WAL and SHM files exist now
        for (const QString& path : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), folder,
                                    dir.filePath(QStringLiteral("new"))}) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QVERIFY2((QFileInfo(path).permissions() & everyoneElse) == QFileDevice::Permissions(), qPrintable(path));
        }
    }

    void embeddedArchiveReadableByOthersIsClosedToThem()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::SQLite)
            QSKIP("a server keeps its own files");
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        const QString file = TKelServiceAddress::defaultSqliteFile();
        QVERIFY(file.startsWith(home.path()));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        {
            TKelConnection connection(QStringLiteral("embedded"));
            connection.open(TKelServiceAddress::parse(QStringLiteral("local")), QString(), QString());
        }
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(QFileInfo(file).permissions() & everyoneElse, QFileDevice::Permissions());
    }

    void nextStatementAfterRestartWorksAtOnce_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("prepared write") << Kind::PreparedWrite;
        QTest::newRow("catalogue read") << Kind::CatalogueRead;
        QTest::newRow("binary write") << Kind::BinaryWrite;
        QTest::newRow("row reader") << Kind::RowReader;
    }

    void nextStatementAfterRestartWorksAtOnce()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::PostgreSQL)
            QSKIP("a database file has no server that restarts");
        KEL_TEST_DATABASE(db);
        QFETCH(Kind, kind);
        TKelConnection connection(QStringLiteral("restart"));
        openProbe(db, connection);
        runStatement(connection, kind); // prepared and cached where the kind caches
        KelEndServerSession(connection);
        runStatement(connection, kind);
        runStatement(connection, kind);
    }

    void freedPagesAreKeptOnlyWhileAskedFor_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("markLeft");
        QTest::addColumn<int>("settingAfter");
        QTest::newRow("wiping, kept") << "ON" << true << true << 1;
        QTest::newRow("wiping, not kept") << "ON" << false << false << 1;
        QTest::newRow("not wiping, kept") << "OFF" << true << true << 0;
    }

    void freedPagesAreKeptOnlyWhileAskedFor()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::SQLite)
            QSKIP("the server reuses freed space in place: there is no wiping to leave out");
        QFETCH(QString, setting);
        QFETCH(bool, kept);
        QFETCH(bool, markLeft);
        QFETCH(int, settingAfter);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("freed"));
        openProbe(db, connection);
        connection.exec(QStringLiteral("PRAGMA secure_delete = ") + setting);
        insertProbeRow(connection, freedPagesMark);
        QVERIFY(freedPagesMarkInFile(connection, db));
        {
            std::optional<TKelFreedPagesKept> keptPages;
            if (kept)
                keptPages.emplace(connection);
            connection.exec(QStringLiteral("DELETE FROM ") + probeTable);
        }
        QCOMPARE(freedPagesMarkInFile(connection, db), markLeft);
        QCOMPARE(KelScalar(connection, QStringLiteral("PRAGMA secure_delete")).toInt(), settingAfter);
    }

    void restartInsideTransactionIsReportedAndLeavesNothing()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::PostgreSQL)
            QSKIP("a database file has no server that restarts");
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("restart"));
        openProbe(db, connection);
        {
            TKelTransaction transaction(connection);
            runStatement(connection, Kind::PreparedWrite);
            KelEndServerSession(connection);
            // Neither this statement nor any later one of the transaction may
            // run in a new session of its own.
            QVERIFY_THROWS_EXCEPTION(EKelConnectionLost, runStatement(connection, Kind::PreparedWrite));
            QVERIFY_THROWS_EXCEPTION(EKelConnectionLost, runStatement(connection, Kind::BinaryWrite));
            QVERIFY_THROWS_EXCEPTION(EKelConnectionLost, transaction.commit());
        }
        QCOMPARE(probeRows(connection), 0);
        runStatement(connection, Kind::PreparedWrite);
        QCOMPARE(probeRows(connection), 1);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbConnection)
#include "tst_db_connection.moc"
