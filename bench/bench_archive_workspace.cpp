// The workspace's heavy paths against bare loops, side by side in one run:
//   documents_ratio   the documents list of a project with N documents
//                     against a forward-only QSqlQuery loop over the same query
//   import_ratio      throughput of importing F files into a document against a
//                     bare blob insert of the same bytes (SQLite: a prepared
//                     insert in one transaction; PostgreSQL: libpq binary parameters)
// Usage: bench_archive_workspace [documents=10000] [files=1000] [file KB=200];
// PostgreSQL is measured when KEL_TEST_PG_URI names a server.
#include "archive/ArchiveKeysU.h"
#include "archive/FileIntakeU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"
#include "db/KelSchemaU.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace {
const QString documentsText = QStringLiteral(
    "select VYPROJ_DOCS.*, VYPROJECTS.NAME || '-' || VYPROJECTS.ID prjname, ZDOC_STATUS.NAME stsname, ZDOC_SECRET.NAME secname "
    "from {archive}.VYPROJ_DOCS left join {archive}.VYPROJECTS on VYPROJ_DOCS.PROJID = VYPROJECTS.ID "
    "left join {archive}.ZDOC_STATUS on VYPROJ_DOCS.ZSTATUSID = ZDOC_STATUS.ID "
    "left join {archive}.ZDOC_SECRET on VYPROJ_DOCS.ZSECRETID = ZDOC_SECRET.ID where VYPROJ_DOCS.PROJID = :pid");

template <typename F> double elapsedMs(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void print(const QString& backend, const char* name, double value, const char* unit)
{
    std::printf("%s_%s: %.3f%s\n", qPrintable(backend), name, value, unit);
}

void fillDocuments(TKelConnection& db, int documents)
{
    db.exec(db.render(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (7, 0, 'مشروع القياس')")));
    TKelTransaction transaction(db);
    QSqlQuery insert = db.prepare(db.render(QStringLiteral(
        "INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, NO, NOTES, ZSTATUSID, ZSECRETID) VALUES (?, 7, ?, ?, ?, 1, 5)")));
    const QList<qlonglong> keys = KelReserveKeys(db, documents);
    for (int i = 0; i < documents; ++i) {
        insert.bindValue(0, keys.at(i));
        insert.bindValue(1, QStringLiteral("مستند رقم %1").arg(i));
        insert.bindValue(2, QString::number(i));
        insert.bindValue(3, QStringLiteral("ملاحظات المستند %1").arg(i));
        db.execPrepared(insert);
    }
    transaction.commit();
}

void measureDocuments(TKelConnection& db, const QString& backend)
{
    double bare = 1e300, dataset = 1e300;
    for (int run = 0; run < 5; ++run) {
        bare = std::min(bare, elapsedMs([&] {
            QSqlQuery query = db.prepare(db.render(documentsText));
            query.bindValue(QStringLiteral(":pid"), 7);
            db.execPrepared(query);
            std::vector<QVariant> values;
            const int columns = query.record().count();
            while (query.next())
                for (int c = 0; c < columns; ++c)
                    values.push_back(query.value(c));
        }));
        dataset = std::min(dataset, elapsedMs([&] {
            TKelSet documents;
            documents.setKelServerDB(&db);
            documents.setCommandText(documentsText);
            documents.Params = {{QStringLiteral("pid"), 7}};
            documents.Open();
        }));
    }
    print(backend, "documents_bare", bare, " ms");
    print(backend, "documents_list", dataset, " ms");
    print(backend, "documents_ratio", dataset / bare, "x");
}

// The same bytes, already in memory, stored as plainly as the backend allows.
void bareBlobInserts(TKelConnection& db, const QList<QByteArray>& contents)
{
    const int files = int(contents.size());
    const QList<qlonglong> keys = KelReserveKeys(db, files);
    // The same row as an import makes, so that the table's triggers weigh on both sides.
    const QString text = db.render(QStringLiteral(
        "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, BIN_ON_DB, FILE_OR_LOB, FILE_MIME, FILE_EXT) "
        "VALUES (?, 7, 8, 0, 'page', 'ضمن قاعدة البيانات', ?, 1, 'image/jpeg', 'jpg')"));
    if (db.dialect().backend() == TKelBackend::SQLite) {
        TKelTransaction transaction(db);
        QSqlQuery insert = db.prepare(text);
        for (int i = 0; i < files; ++i) {
            insert.bindValue(0, keys.at(i));
            insert.bindValue(1, contents.at(i));
            db.execPrepared(insert);
        }
        transaction.commit();
        return;
    }
    PGconn* conn = *static_cast<PGconn* const*>(db.database().driver()->handle().constData());
    KelPgFinishPending(conn);
    const QByteArray sql = KelPgText::numberPositional(text).toUtf8();
    for (int i = 0; i < files; ++i) {
        TKelPgParams params;
        params.add(keys.at(i));
        params.add(contents.at(i));
        PGresult* result = PQexecParams(conn, sql.constData(), params.count(), nullptr, params.values.data(),
                                        params.lengths.data(), params.formats.data(), 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            throw EKelDBError(QString::fromUtf8(PQerrorMessage(conn)));
    }
}

void measureImport(TKelConnection& db, const QString& backend, int files, int kilobytes)
{
    QTemporaryDir dir;
    QByteArray bytes(kilobytes * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31) ^ (i >> 7));
    QStringList paths;
    QList<QByteArray> contents;
    for (int i = 0; i < files; ++i) {
        QFile file(dir.filePath(QStringLiteral("page%1.jpg").arg(i)));
        file.open(QIODevice::WriteOnly);
        bytes[0] = char(i); // every file its own bytes, as scanned pages are
        file.write(bytes);
        paths << file.fileName();
        contents << QByteArray(bytes.constData(), bytes.size());
    }
    const double megabytes = double(files) * bytes.size() / (1024.0 * 1024.0);
    const double bare = elapsedMs([&] { bareBlobInserts(db, contents); });
    const double imported = elapsedMs([&] { KelImportFiles(db, paths, {7, 8, QVariant()}); });
    print(backend, "import_bare", megabytes / (bare / 1000.0), " MB/s");
    print(backend, "import_files", megabytes / (imported / 1000.0), " MB/s");
    print(backend, "import_ratio", bare / imported, "x");
}

void measure(TKelConnection& db, const QString& backend, int documents, int files, int kilobytes)
{
    TKelSchema::upgrade(db);
    fillDocuments(db, documents);
    measureDocuments(db, backend);
    measureImport(db, backend, files, kilobytes);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int kilobytes = argc > 3 ? std::atoi(argv[3]) : 200;
    try {
        QTemporaryDir dir;
        TKelConnection sqlite(QStringLiteral("bench_sqlite"));
        sqlite.open(TKelServiceAddress::parse(dir.filePath(QStringLiteral("bench.sqlite"))), QString(), QString());
        measure(sqlite, QStringLiteral("sqlite"), documents, files, kilobytes);
        sqlite.close();
        const QString server = qEnvironmentVariable("KEL_TEST_PG_URI");
        if (server.isEmpty()) {
            std::printf("postgres: skipped (KEL_TEST_PG_URI not set)\n");
            return 0;
        }
        // A database of its own on the server, dropped afterwards.
        TKelConnection admin(QStringLiteral("bench_admin"));
        admin.open(TKelServiceAddress::parse(server), QString(), QString());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS kel_bench_workspace"));
        admin.exec(QStringLiteral("CREATE DATABASE kel_bench_workspace"));
        {
            QString uri = server;
            uri.replace(QStringLiteral("///postgres?"), QStringLiteral("///kel_bench_workspace?"));
            TKelConnection postgres(QStringLiteral("bench_pg"));
            postgres.open(TKelServiceAddress::parse(uri), QString(), QString());
            measure(postgres, QStringLiteral("postgres"), documents, files, kilobytes);
        }
        admin.exec(QStringLiteral("DROP DATABASE kel_bench_workspace WITH (FORCE)"));
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
