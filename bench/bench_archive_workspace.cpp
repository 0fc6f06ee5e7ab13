// The workspace's heavy paths against the limits of the same work, paired in one run:
//   switch_ratio           a project switch in the workspace (from choosing the project until the
//                          documents, folders and files lists and both trees are filled and the
//                          screen is painted, offscreen) against the same queries run through a
//                          loop over the C API (sqlite3; libpq in single-row mode)
//   switch_growth          how much longer a switch takes per document of a project ten times
//                          as large
//   import_ratio           importing F files of K KB into a document against the C API path:
//                          each file mapped and inserted with a bound blob in one transaction
//                          (sqlite3; libpq binary parameters)
// Each run works in a database of its own: a new SQLite file, and on PostgreSQL a database made
// for the run on the server KEL_TEST_PG_URI names (any URI form) and dropped afterwards.
// Usage: bench_archive_workspace [documents=10000] [files=1000] [file KB=200] [pairs=7]
#include "archive/FileIntakeU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchSwitchU.h"
#include "bench/KelBenchU.h"
#include "db/KelSequencesU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {
void printWorkspace(const QString& backend, const QString& name, double value, const char* unit)
{
    KelPrintFigure(backend + QLatin1Char('_') + name, value, unit);
}

void measureSwitch(TKelConnection& db, const QString& backend, int documents, int pairs)
{
    const qlonglong small = KelBenchProject(db, documents);
    const qlonglong large = KelBenchProject(db, documents * 10);
    TKelBenchSwitch workspace(db);
    workspace.Check(small, documents);
    double sizes[2] = {0, 0};
    for (const auto& [project, count, slot] : {std::tuple{small, documents, 0}, std::tuple{large, documents * 10, 1}}) {
        const TKelPairs timing = KelRunPairs(
            pairs, [&] { return workspace.Bare(project); }, [&] { return workspace.Switch(project); });
        const QString name = QStringLiteral("switch_%1").arg(count);
        printWorkspace(backend, name + QStringLiteral("_bare"), timing.medianBaseline() * 1e3, "ms");
        printWorkspace(backend, name, timing.medianCandidate() * 1e3, "ms");
        KelPrintRatio(backend + QLatin1Char('_') + name + QStringLiteral("_ratio"), timing.timeRatio());
        sizes[slot] = timing.medianCandidate();
    }
    printWorkspace(backend, QStringLiteral("switch_growth"), (sizes[1] - sizes[0]) / (9.0 * documents) * 1e6, "us/document");
}

// The files of an import, written to disk once.  Not pictures: a picture is decoded
// before it is stored, and this figure measures storing.
struct TImportFiles {
    QTemporaryDir dir;
    QStringList paths;
    double megabytes = 0;

    TImportFiles(int files, int kilobytes)
    {
        QByteArray bytes(kilobytes * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31) ^ (i >> 7));
        for (int i = 0; i < files; ++i) {
            QFile file(dir.filePath(QStringLiteral("page%1.bin").arg(i)));
            file.open(QIODevice::WriteOnly);
            bytes[0] = char(i); // every file its own bytes, as scanned pages are
            file.write(bytes);
            paths << file.fileName();
        }
        megabytes = double(files) * bytes.size() / (1024.0 * 1024.0);
    }
};

const QString ImportRow = QStringLiteral(
    "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, BIN_ON_DB, FILE_OR_LOB, PRNT, "
    "FILE_MIME, FILE_EXT) VALUES (?, 7, 8, 0, ?, 'ضمن قاعدة البيانات', ?, 1, NULL, 'application/octet-stream', 'bin')");

// The same rows as an import makes, each file mapped and bound as it is, all in one transaction.
void bareImport(TKelConnection& db, const QStringList& paths)
{
    const QList<qlonglong> keys = KelReserveKeys(db, int(paths.size()));
    const QString text = db.render(ImportRow);
    const auto eachFile = [&](const auto& insert) {
        for (int i = 0; i < paths.size(); ++i) {
            QFile file(paths.at(i));
            if (!file.open(QIODevice::ReadOnly))
                throw EKelError(file.errorString());
            const uchar* content = file.map(0, file.size());
            insert(keys.at(i), (QStringLiteral("رمز الملف ") + QString::number(keys.at(i))).toUtf8(), content, int(file.size()));
        }
    };
    if (db.dialect().backend() == TKelBackend::SQLite) {
        sqlite3* lite = db.nativeHandle<sqlite3*>();
        const QByteArray sql = text.toUtf8();
        sqlite3_stmt* statement = nullptr;
        sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(lite, sql.constData(), int(sql.size()), &statement, nullptr);
        eachFile([&](qlonglong key, const QByteArray& name, const uchar* content, int size) {
            sqlite3_bind_int64(statement, 1, key);
            sqlite3_bind_text(statement, 2, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_blob(statement, 3, content, size, SQLITE_STATIC);
            if (sqlite3_step(statement) != SQLITE_DONE)
                throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(lite)));
            sqlite3_reset(statement);
        });
        sqlite3_finalize(statement);
        if (sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(lite)));
        return;
    }
    PGconn* conn = db.nativeHandle<PGconn*>();
    KelPgFinishPending(conn);
    const QByteArray sql = KelPgText::numberPositional(text).toUtf8();
    const auto command = [&](const char* statement) { PQclear(PQexec(conn, statement)); };
    command("BEGIN");
    eachFile([&](qlonglong key, const QByteArray& name, const uchar* content, int size) {
        const QByteArray keyText = QByteArray::number(key);
        const char* values[] = {keyText.constData(), name.constData(), reinterpret_cast<const char*>(content)};
        const int lengths[] = {int(keyText.size()), int(name.size()), size};
        const int formats[] = {0, 0, 1};
        PGresult* result = PQexecParams(conn, sql.constData(), 3, nullptr, values, lengths, formats, 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            throw EKelDBError(QString::fromUtf8(PQerrorMessage(conn)));
    });
    command("COMMIT");
}

void measureImport(TKelConnection& db, const QString& backend, int files, int kilobytes, int pairs)
{
    const TImportFiles input(files, kilobytes);
    // Each side starts from the same table: the rows of the side before are removed, untimed.
    const auto timed = [&](const std::function<void()>& import) {
        const double seconds = KelSeconds(import);
        db.exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = 8"));
        return seconds;
    };
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return timed([&] { bareImport(db, input.paths); }); },
        [&] { return timed([&] { KelImportFiles(db, input.paths, {7, 8, QVariant()}); }); });
    printWorkspace(backend, QStringLiteral("import_bare"), input.megabytes / timing.medianBaseline(), "MB/s");
    printWorkspace(backend, QStringLiteral("import_files"), input.megabytes / timing.medianCandidate(), "MB/s");
    KelPrintRatio(backend + QStringLiteral("_import_ratio"), timing.speedRatio());
}

void measureWorkspace(const QString& server, const QString& backend, int documents, int files, int kilobytes, int pairs)
{
    const TKelBenchDatabase database(server);
    TKelApp app;
    KelBenchConnectApp(app, database);
    TKelConnection& db = app.DB->Connection;
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (7, 0, 'مشروع الإدخال')"));
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (8, 7, 'مستند الإدخال')"));
    measureSwitch(db, backend, documents, pairs);
    measureImport(db, backend, files, kilobytes, pairs);
    app.DB->Disconnect();
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    KelOffscreenUnlessSet();
    QApplication application(argc, argv);
    const TKelBenchLoad load;
    const int documents = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int kilobytes = argc > 3 ? std::atoi(argv[3]) : 200;
    const int pairs = argc > 4 ? std::atoi(argv[4]) : KelMinimumPairs;
    return KelRunBench([&] {
        KelOnEachBackend([&](const QString& server, const QString& backend) {
            measureWorkspace(server, backend, documents, files, kilobytes, pairs);
        });
    });
}
