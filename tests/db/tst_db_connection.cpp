// The files of a database the program creates.
#include "KelTestDbU.h"

#include "db/KelSchemaU.h"

class TestDbConnection : public QObject {
    Q_OBJECT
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
        const QFileDevice::Permissions everyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                    | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString& path : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), folder,
                                    dir.filePath(QStringLiteral("new"))}) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QVERIFY2((QFileInfo(path).permissions() & everyoneElse) == QFileDevice::Permissions(), qPrintable(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbConnection)
#include "tst_db_connection.moc"
