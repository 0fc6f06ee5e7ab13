// Files taken in from disk: one row per file with its content, filed under
// the chosen folder, nothing half-stored, and stopping when asked.
#include "KelTestDbU.h"

#include "archive/FileIntakeU.h"
#include "db/KelErrorsU.h"

#include <QTemporaryDir>

class TestImport : public QObject {
    Q_OBJECT

    std::unique_ptr<TKelTestDatabase> m_db;
    std::unique_ptr<TKelConnection> m_connection;
    QTemporaryDir m_files;

    QString makeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    QSqlQuery row(qlonglong key)
    {
        QSqlQuery query = m_connection->exec(m_connection->render(QStringLiteral(
            "SELECT NAME, PATH, FILE_MIME, FILE_EXT, PRNT, BIN_ON_DB, FILE_OR_LOB, ISFOLDER, DOCID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?")),
            {key});
        query.next();
        return query;
    }

    int fileCount()
    {
        QSqlQuery query = m_connection->exec(m_connection->render(QStringLiteral("SELECT FILE_CO FROM {archive}.VYPROJ_DOCS WHERE ID = 90500")));
        query.next();
        return query.value(0).toInt();
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TKelTestDatabase>();
        KEL_REQUIRE_DATABASE(*m_db);
        m_connection = std::make_unique<TKelConnection>(QStringLiteral("import"));
        m_db->open(*m_connection);
        m_connection->exec(m_connection->render(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (90400, 0, 'p')")));
        m_connection->exec(m_connection->render(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (90500, 90400, 'd')")));
        m_connection->exec(m_connection->render(QStringLiteral(
            "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES (90600, 90400, 90500, 1, 'folder')")));
    }

    void cleanup()
    {
        m_connection.reset();
        m_db.reset();
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::newRow("pdf") << "report.pdf" << "application/pdf";
        QTest::newRow("upper case png") << "SCAN.PNG" << "image/png";
        QTest::newRow("jpeg") << "photo.jpg" << "image/jpeg";
        QTest::newRow("tiff") << "page.tif" << "image/tiff";
        QTest::newRow("no extension") << "README" << "application/octet-stream";
        QTest::newRow("unknown extension") << "data.zzqx" << "application/octet-stream";
    }
    void mimeTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(MimeTypeOfFile(name), mime);
    }

    void filesBecomeRowsWithTheirContent()
    {
        QByteArray binary(300000, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char(i * 7);
        const QString picture = makeFile(QStringLiteral("صفحة 'أولى'.png"), binary);
        const QString text = makeFile(QStringLiteral("notes"), QByteArray("plain text\n"));
        const QList<qlonglong> underFolder = KelImportFiles(*m_connection, {picture}, {90400, 90500, 90600});
        const QList<qlonglong> topLevel = KelImportFiles(*m_connection, {text}, {90400, 90500, QVariant()});
        QCOMPARE(underFolder.size(), 1);
        QSqlQuery first = row(underFolder.first());
        QCOMPARE(first.value(0).toString(), QStringLiteral("رمز الملف %1").arg(underFolder.first()));
        QCOMPARE(first.value(1).toString(), QStringLiteral("ضمن قاعدة البيانات"));
        QCOMPARE(first.value(2).toString(), QStringLiteral("image/png"));
        QCOMPARE(first.value(3).toString(), QStringLiteral("png"));
        QCOMPARE(first.value(4).toLongLong(), 90600);
        QCOMPARE(first.value(5).toByteArray(), binary);
        QCOMPARE(first.value(6).toInt(), 1);
        QCOMPARE(first.value(7).toInt(), 0);
        QSqlQuery second = row(topLevel.first());
        QVERIFY(second.value(4).isNull());
        QCOMPARE(second.value(2).toString(), QStringLiteral("application/octet-stream"));
        QVERIFY(second.value(3).toString().isEmpty());
        QCOMPARE(fileCount(), 2); // files, not folders
    }

    void failedFilesLeaveNothingAndTheRestGoIn()
    {
        const QString before = makeFile(QStringLiteral("a.txt"), QByteArray("a"));
        const QString refused = makeFile(QStringLiteral("refused.bad"), QByteArray("r"));
        const QString after = makeFile(QStringLiteral("c.txt"), QByteArray("c"));
        // The database refuses the row of one file: its content must not stay behind either.
        if (m_connection->dialect().backend() == TKelBackend::SQLite) {
            m_connection->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON VYPROJ_DOCS_FOLDERS WHEN NEW.FILE_EXT = 'bad' "
                                              "BEGIN SELECT RAISE(ABORT, 'refused by the archive'); END"));
        } else {
            m_connection->exec(m_connection->render(QStringLiteral(
                "CREATE FUNCTION {archive}.refuse() RETURNS trigger AS $$ BEGIN IF NEW.FILE_EXT = 'bad' THEN "
                "RAISE EXCEPTION 'refused by the archive'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
            m_connection->exec(m_connection->render(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON {archive}.VYPROJ_DOCS_FOLDERS FOR EACH ROW EXECUTE FUNCTION {archive}.refuse()")));
        }
        try {
            KelImportFiles(*m_connection, {before, m_files.filePath(QStringLiteral("missing.txt")), refused, after},
                           {90400, 90500, QVariant()});
            QFAIL("the failures were not reported");
        } catch (const EKelImportError& error) {
            QVERIFY(error.message().contains(QStringLiteral("missing.txt")));
            QVERIFY(error.message().contains(QStringLiteral("تعذرت قراءة الملف")));
            QVERIFY(error.message().contains(QStringLiteral("refused by the archive")));
            QVERIFY2(error.Stored.size() == 2, qPrintable(error.message()));
        }
        QCOMPARE(fileCount(), 2); // the two good files, nothing of the two others
        QSqlQuery bad = m_connection->exec(m_connection->render(
            QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE FILE_EXT = 'bad'")));
        bad.next();
        QCOMPARE(bad.value(0).toInt(), 0);
    }

    void stoppingKeepsWhatIsStored()
    {
        const QStringList files{makeFile(QStringLiteral("1.txt"), "1"), makeFile(QStringLiteral("2.txt"), "2"),
                                makeFile(QStringLiteral("3.txt"), "3")};
        QList<int> seen;
        const QList<qlonglong> keys = KelImportFiles(*m_connection, files, {90400, 90500, QVariant()}, [&seen](int done, int total) {
            seen << done;
            return done < 2 && total == 3;
        });
        QCOMPARE(keys.size(), 2);
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(fileCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_db_import.moc"
