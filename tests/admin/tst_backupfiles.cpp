// What a backup is called and how its size is told, how the tool is given
// the database without a password on its command line, and the embedded
// archive's copy holding what its writers committed.
#include "KelTestMainU.h"
#include "admin/KelBackupU.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestBackupFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizesAreShownInTheirUnit_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("kilobytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1024 bytes") << qint64(1024) << qint64(1) << QStringLiteral("1024 بايت");
        QTest::newRow("1025 bytes") << qint64(1025) << qint64(1) << QStringLiteral("1 كيلو بايت");
        QTest::newRow("1.5 KB") << qint64(1536) << qint64(1) << QStringLiteral("1.5 كيلو بايت");
        QTest::newRow("1 MB") << qint64(1048576) << qint64(1024) << QStringLiteral("1024 كيلو بايت");
        QTest::newRow("1 MB and a byte") << qint64(1048577) << qint64(1024) << QStringLiteral("1 ميغا بايت");
        QTest::newRow("1 GB") << qint64(1073741824) << qint64(1048576) << QStringLiteral("1024 ميغا بايت");
        QTest::newRow("1 GB and a byte") << qint64(1073741825) << qint64(1048576) << QStringLiteral("1 غيغا بايت");
        QTest::newRow("2.25 GB") << qint64(2415919104) << qint64(2359296) << QStringLiteral("2.25 غيغا بايت");
        QTest::newRow("missing") << qint64(-1) << qint64(0) << QStringLiteral("-1 بايت");
    }

    void sizesAreShownInTheirUnit()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, kilobytes);
        QFETCH(QString, shown);
        QCOMPARE(KelKilobytes(bytes), kilobytes);
        QCOMPARE(KelSizeText(bytes), shown);
    }

    void proposedNameHasNoLeadingZeros()
    {
        const QDateTime at(QDate(2016, 11, 1), QTime(9, 5));
        QCOMPARE(KelBackupFileName(QStringLiteral("Kel_"), at), QStringLiteral("Kel__1_11_2016_9_5"));
        QCOMPARE(KelDumpFileOf(QStringLiteral("/b/Kel__1_11_2016_9_5")), QStringLiteral("/b/Kel__1_11_2016_9_5.Dmp"));
        QCOMPARE(KelDumpFileOf(QStringLiteral("/b/archive.backup.zip")), QStringLiteral("/b/archive.backup.Dmp"));
    }

    void checksumIsSha256OfTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("abc") << QByteArray("abc");
        QTest::newRow("empty") << QByteArray();
        // Longer than one piece read, ending inside the third.
        QByteArray large(9 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 2654435761u) >> 24);
        QTest::newRow("9 MB") << large;
    }

    void checksumIsSha256OfTheWholeFile()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dump"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(KelFileSha256(path), QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        QVERIFY(KelFileSha256(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void embeddedCopyHoldsWhatTheLogHolds()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("archive.sqlite"));
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(source.toUtf8().constData(), &writer), SQLITE_OK);
        // Every row stays in the write-ahead log: the file alone holds none of them.
        const char* rows = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t (x);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                           "INSERT INTO t SELECT i FROM n;";
        QCOMPARE(sqlite3_exec(writer, rows, nullptr, nullptr, nullptr), SQLITE_OK);

        const QString copy = dir.filePath(QStringLiteral("copy.Dmp"));
        const TKelSqliteSnapshot snapshot = KelCopySqliteSnapshot(source, copy);
        sqlite3_close(writer);
        QVERIFY2(snapshot.Error.isEmpty(), qPrintable(snapshot.Error));
        QCOMPARE(snapshot.Sha256, KelFileSha256(copy));
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        sqlite3* copied = nullptr;
        QCOMPARE(sqlite3_open(copy.toUtf8().constData(), &copied), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        QCOMPARE(sqlite3_prepare_v2(copied, "SELECT count(*) FROM t", -1, &count, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(count), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(count, 0), 500);
        sqlite3_finalize(count);
        sqlite3_close(copied);
    }

    void embeddedCopyKeepsTheWritersLocks()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("archive.sqlite"));
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(source.toUtf8().constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer, "PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(KelCopySqliteSnapshot(source, dir.filePath(QStringLiteral("copy.Dmp"))).Error.isEmpty());
        // Another program's connection comes and goes: while this process's writer is open, it must not
        // take itself for the last one and remove the log.
        QProcess other;
        other.start(QStringLiteral("sqlite3"), {source, QStringLiteral("SELECT count(*) FROM t")});
        QVERIFY(other.waitForFinished());
        QVERIFY(QFileInfo::exists(source + QStringLiteral("-wal")));
        sqlite3_close(writer);
    }

    void passwordTravelsInTheEnvironmentOnly()
    {
        TKelBackupSource source {
            TKelServiceAddress::parse(QStringLiteral("postgresql://clerk:s3cret@db.example/archive?port=5433")),
            TKelSchemaNames(), QString(), QString()};
        TVyDosCommand command;
        KelPrepareBackupTool(command, source, QStringLiteral("/b/x.Dmp"));
        QCOMPARE(command.Program, QStringLiteral("pg_dump"));
        QVERIFY(!command.CommandLine().contains(QStringLiteral("s3cret")));
        QVERIFY(!command.CommandLine().contains(QStringLiteral("db.example")));
        QCOMPARE(command.Environment.value(QStringLiteral("PGPASSWORD")), QStringLiteral("s3cret"));
        QCOMPARE(command.Environment.value(QStringLiteral("PGHOST")), QStringLiteral("db.example"));
        QCOMPARE(command.Environment.value(QStringLiteral("PGPORT")), QStringLiteral("5433"));
        QCOMPARE(command.Environment.value(QStringLiteral("PGUSER")), QStringLiteral("clerk"));
    }
};

KEL_TEST_MAIN(TestBackupFiles)
#include "tst_backupfiles.moc"
