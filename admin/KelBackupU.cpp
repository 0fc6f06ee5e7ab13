/*
 * Supplies the pieces of a backup and drives one run. The file-name and size-text helpers are
 * pure. KelLibpqEnvironment and KelPrepareBackupTool set up pg_dump so that the address and
 * account reach it through the environment. TKelBackupManifest serialises what a run learned to
 * JSON beside the dump and validates it on reading. TKelBackupRun ties these together: Start logs
 * the begin row, removes any stale dump, then launches either the in-process SQLite copy on the
 * thread pool or the external tool, and counts rows meanwhile; either completion signal calls
 * finish, which measures the dump, judges the run, writes the manifest on success and completes
 * the log row.
 */
#include "admin/KelBackupU.h"

#include "admin/KelSqliteSnapshotU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"
#include "db/KelSequencesU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtConcurrent>

namespace {
// Binary units: a kilobyte is 1024 bytes.
constexpr qint64 Kilobyte = 1024;
constexpr qint64 Megabyte = Kilobyte * 1024;
constexpr qint64 Gigabyte = Megabyte * 1024;
// BACK_RES keeps the tool's last words, cut to what the column holds.
constexpr int ResultLength = 1000;

QString twoDecimals(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

// The same name that TKelRestore compares with the target's dialect, so a manifest only restores
// into its own backend.
QString backendName(TKelBackend backend)
{
    return TKelDialect::of(backend).name();
}
} // namespace

// Fields are joined without zero padding: hour 9 and minute 7 end the name as "_9_7", not
// "_09_07".
QString KelBackupFileName(const QString& prefix, const QDateTime& at)
{
    const QDate day = at.date();
    const QTime time = at.time();
    QStringList parts {prefix};
    for (const int part : {day.day(), day.month(), day.year(), time.hour(), time.minute()})
        parts << QString::number(part);
    return parts.join(QLatin1Char('_'));
}

// Only the last suffix is replaced: "nightly.bak" becomes "nightly.Dmp", "a.b.c" becomes
// "a.b.Dmp", and "name" becomes "name.Dmp". The result stays in the chosen directory.
QString KelDumpFileOf(const QString& chosen)
{
    const QFileInfo info(chosen);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".Dmp"));
}

// Integer division truncates: 1535 bytes give 1, and the -1 of a missing file gives 0.
qint64 KelKilobytes(qint64 bytes)
{
    return bytes / Kilobyte;
}

// Checks run from largest to smallest unit. 1536 bytes is neither above a megabyte nor below 1025,
// so it shows as 1.5 kilobytes; exactly 1024 bytes shows as 1024 bytes, and exactly 2^20 shows as
// 1024 kilobytes.
QString KelSizeText(qint64 bytes)
{
    if (bytes > Gigabyte)
        return twoDecimals(double(bytes) / Gigabyte) + QStringLiteral(" غيغا بايت");
    if (bytes > Megabyte)
        return twoDecimals(double(bytes) / Megabyte) + QStringLiteral(" ميغا بايت");
    if (bytes < Kilobyte + 1)
        return twoDecimals(double(bytes)) + QStringLiteral(" بايت");
    return twoDecimals(double(bytes) / Kilobyte) + QStringLiteral(" كيلو بايت");
}

// Starts from the process environment, so inherited PG variables survive unless overwritten.
// Service keywords missing from the table are dropped. User and Password are inserted last, so
// they override any user or password the service string gave.
QProcessEnvironment KelLibpqEnvironment(const TKelBackupSource& source)
{
    static const QMap<QString, QString> variables {
        {QStringLiteral("host"), QStringLiteral("PGHOST")},
        {QStringLiteral("hostaddr"), QStringLiteral("PGHOSTADDR")},
        {QStringLiteral("port"), QStringLiteral("PGPORT")},
        {QStringLiteral("dbname"), QStringLiteral("PGDATABASE")},
        {QStringLiteral("user"), QStringLiteral("PGUSER")},
        {QStringLiteral("password"), QStringLiteral("PGPASSWORD")},
        {QStringLiteral("passfile"), QStringLiteral("PGPASSFILE")},
        {QStringLiteral("service"), QStringLiteral("PGSERVICE")},
        {QStringLiteral("options"), QStringLiteral("PGOPTIONS")},
        {QStringLiteral("sslmode"), QStringLiteral("PGSSLMODE")},
        {QStringLiteral("connect_timeout"), QStringLiteral("PGCONNECT_TIMEOUT")}};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [keyword, value] : source.Address.pgParameters)
        if (const QString variable = variables.value(keyword); !variable.isEmpty())
            environment.insert(variable, value);
    if (!source.User.isEmpty())
        environment.insert(QStringLiteral("PGUSER"), source.User);
    if (!source.Password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), source.Password);
    return environment;
}

void KelPrepareBackupTool(TVyDosCommand& command, const TKelBackupSource& source, const QString& dumpFile)
{
    command.PrivateFiles = true;
    command.Program = QStringLiteral("pg_dump");
    // Only the manager and archive schemas are dumped, in pg_dump's custom format; the password
    // never appears among the arguments.
    command.Arguments = {QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                         QStringLiteral("--file"),          dumpFile,
                         QStringLiteral("--schema"),        source.Names.manager,
                         QStringLiteral("--schema"),        source.Names.archive,
                         // the extensions the schemas' indexes use travel with them
                         QStringLiteral("--extension"),     QStringLiteral("pg_trgm")};
    command.Environment = KelLibpqEnvironment(source);
}

QString TKelBackupManifest::PathOf(const QString& dumpFile)
{
    // "x.Dmp" gives "x.Dmp.manifest", which is what TKelRestore looks for.
    return dumpFile + QStringLiteral(".manifest");
}

void TKelBackupManifest::Write(const QString& path) const
{
    QJsonObject counts;
    for (auto it = RowCounts.cbegin(); it != RowCounts.cend(); ++it)
        counts.insert(it.key(), it.value());
    const QJsonObject root {{QStringLiteral("program"), Program},
                            {QStringLiteral("programVersion"), ProgramVersion},
                            {QStringLiteral("backend"), Backend},
                            {QStringLiteral("schemaVersion"), SchemaVersion},
                            {QStringLiteral("rowCounts"), counts},
                            {QStringLiteral("size"), Size},
                            {QStringLiteral("sha256"), QString::fromLatin1(Sha256)}};
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step leaves no half-written manifest. The owner-only permission is set before the
    // content is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit())
        throw EKelError(QStringLiteral("تعذرت كتابة بيان النسخة الاحتياطية %1: %2").arg(path, file.errorString()));
}

TKelBackupManifest TKelBackupManifest::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("لا يوجد بيان للنسخة الاحتياطية (%1): ليست نسخة من هذا البرنامج").arg(path));
    // At most 1 MiB is read. Unparsable JSON yields an empty object, whose defaults (no program,
    // empty hash, size -1, version 0) all fail the check below.
    const QJsonObject root = QJsonDocument::fromJson(file.read(1 << 20)).object();
    TKelBackupManifest manifest;
    manifest.Program = root.value(QStringLiteral("program")).toString();
    manifest.ProgramVersion = root.value(QStringLiteral("programVersion")).toString();
    manifest.Backend = root.value(QStringLiteral("backend")).toString();
    manifest.SchemaVersion = root.value(QStringLiteral("schemaVersion")).toInt();
    manifest.Size = qint64(root.value(QStringLiteral("size")).toDouble(-1));
    manifest.Sha256 = root.value(QStringLiteral("sha256")).toString().toLatin1();
    const QJsonObject counts = root.value(QStringLiteral("rowCounts")).toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        manifest.RowCounts.insert(it.key(), qint64(it.value().toDouble()));
    if (manifest.Program != QLatin1String(TKelSchema::ProgramId) || manifest.Sha256.isEmpty() || manifest.Size < 0
        || manifest.SchemaVersion <= 0)
        throw EKelError(QStringLiteral("بيان النسخة الاحتياطية %1 ليس لهذا البرنامج").arg(path));
    return manifest;
}

// Table names come from the catalogue statement "backup.tables", then one count query is run per
// table. Keys are "schema.table", or the bare table name when the schema is empty. A count that
// returns no row is stored as 0.
QMap<QString, qint64> KelRowCounts(TKelConnection& connection)
{
    QList<QPair<QString, QString>> tables;
    QSqlQuery list = connection.run(QStringLiteral("backup.tables"));
    while (list.next())
        tables.append({list.value(0).toString(), list.value(1).toString()});
    const TKelDialect& dialect = connection.dialect();
    QMap<QString, qint64> counts;
    for (const auto& [schema, table] : tables) {
        // Both names come from the database's own catalogue.
        const QString qualified = schema.isEmpty()
            ? dialect.quoteIdentifier(table)
            : dialect.quoteIdentifier(schema) + QLatin1Char('.') + dialect.quoteIdentifier(table);
        QSqlQuery count = connection.exec(QStringLiteral("SELECT count(*) FROM ") + qualified);
        counts.insert(schema.isEmpty() ? table : schema + QLatin1Char('.') + table,
                      count.next() ? count.value(0).toLongLong() : 0);
    }
    return counts;
}

const QString TKelBackupRun::Succeeded = QStringLiteral("تم النسخ الاحتياطي بنجاح");
const QString TKelBackupRun::FailedPrefix = QStringLiteral("فشل النسخ الاحتياطي: ");
const QString TKelBackupRun::Finished = QStringLiteral("انتهى تنفيذ برنامج التصدير.");
const QString TKelBackupRun::SizePrefix = QStringLiteral("حجم الملف الناتج: ");

TKelBackupRun::TKelBackupRun(TKelConnection& connection, const TKelBackupSource& source, const QString& programVersion,
                             QObject* owner)
    : QObject(owner), m_connection(connection), m_source(source), m_programVersion(programVersion)
{
    // Only complete lines are forwarded; partial output from the tool is not shown.
    connect(&Command, &TVyDosCommand::OnNewLine, this, [this](const QString& line, TOutputType kind) {
        if (kind == otEntireLine)
            Q_EMIT Line(line);
    });
    // Both completion paths, the tool ending and the SQLite copy's future finishing, lead to
    // finish.
    connect(&Command, &TVyDosCommand::OnTerminated, this, &TKelBackupRun::finish);
    connect(&m_snapshot, &QFutureWatcher<TKelSqliteSnapshot>::finished, this, &TKelBackupRun::finish);
}

bool TKelBackupRun::Running() const
{
    // m_running spans Start to finish; Command.Running also covers a tool started without Start.
    return m_running || Command.Running();
}

// Every outcome field is reset so a reused run cannot report an earlier run's result, hash or
// size.
void TKelBackupRun::Start(const QString& dumpFile, const QString& userName)
{
    DumpFile = dumpFile;
    Ok = false;
    Result.clear();
    DumpSize = -1;
    m_sha256.clear();
    const QFileInfo info(dumpFile);
    // The begin row is written before anything is copied, so even a tool that cannot start leaves
    // a completed log row.
    RowId = KelNextKey(m_connection);
    m_connection.run(QStringLiteral("backup.begin"),
                     {{QStringLiteral("id"), RowId},
                      {QStringLiteral("filename"), info.fileName()},
                      {QStringLiteral("filedir"), QDir::toNativeSeparators(info.absolutePath())},
                      {QStringLiteral("options"), QStringLiteral("full")},
                      {QStringLiteral("usrname"), userName}});
    // A dump left from an earlier run must not pass for this run's.
    QFile::remove(dumpFile);
    // Set before launching, so Running already reports true while the copy or tool starts.
    m_running = true;
    m_copyInProcess = m_source.Address.backend == TKelBackend::SQLite;
    if (m_copyInProcess) {
        // The embedded archive is copied in-process, hashed on the way, on a thread of the pool.
        m_snapshot.setFuture(QtConcurrent::run(KelCopySqliteSnapshot, m_source.Address.sqliteFile, dumpFile));
    } else {
        KelPrepareBackupTool(Command, m_source, dumpFile);
        try {
            Command.Execute();
        } catch (const EKelError& error) {
            Q_EMIT Line(error.message());
            Result = FailedPrefix + QStringLiteral("البرنامج %1 غير موجود").arg(Command.Program);
            Q_EMIT Line(Result);
            // finish runs synchronously here and the row counts are skipped, since no manifest
            // will be written.
            finish();
            return;
        }
    }
    // The rows are counted while the copy goes on elsewhere.
    m_rowCounts = KelRowCounts(m_connection);
}

// A non-empty Result means Start already recorded that the tool could not start. Otherwise the run
// fails on the snapshot's error or a non-zero exit code, and also when no dump exists: a tool that
// exits 0 without producing a file still gives FailedPrefix plus its last line.
void TKelBackupRun::judgeRun()
{
    if (!Result.isEmpty()) // the tool did not start
        return;
    bool failed = false;
    QString lastWords;
    if (m_copyInProcess) {
        const TKelSqliteSnapshot snapshot = m_snapshot.result();
        m_sha256 = snapshot.Sha256;
        lastWords = snapshot.Error;
        failed = !lastWords.isEmpty();
    } else {
        lastWords = Command.Lines.isEmpty() ? QString() : Command.Lines.constLast();
        failed = Command.ExitCode() != 0;
    }
    Ok = !failed && DumpSize >= 0;
    Result = Ok ? Succeeded : FailedPrefix + lastWords;
    if (!Ok)
        Q_EMIT Line(Result);
}

void TKelBackupRun::finish()
{
    // The size is measured first because judgeRun needs DumpSize >= 0 to call the run good.
    const QFileInfo dump(DumpFile);
    DumpSize = dump.exists() ? dump.size() : -1;
    judgeRun();
    if (Ok) {
        try {
            writeManifest();
        } catch (const EKelError& error) {
            Ok = false;
            Result = FailedPrefix + error.message();
            Q_EMIT Line(Result);
        }
    }
    // The row always completes, even for a failure. The result is cut to the column's 1000
    // characters and the size is stored as whole kilobytes, 0 when there is no file.
    m_connection.run(QStringLiteral("backup.finish"),
                     {{QStringLiteral("id"), RowId},
                      {QStringLiteral("result"), Result.left(ResultLength)},
                      {QStringLiteral("size"), KelKilobytes(DumpSize)}});
    if (DumpSize >= 0) {
        Q_EMIT Line(Finished);
        Q_EMIT Line(SizePrefix + KelSizeText(DumpSize));
    }
    // Cleared before Done, so handlers of Done already see the run as not running.
    m_running = false;
    Q_EMIT Done();
}

void TKelBackupRun::writeManifest()
{
    TKelBackupManifest manifest;
    manifest.Program = QString::fromLatin1(TKelSchema::ProgramId);
    manifest.ProgramVersion = m_programVersion;
    manifest.Backend = backendName(m_source.Address.backend);
    manifest.SchemaVersion = TKelSchema::databaseVersion(m_connection);
    manifest.Size = DumpSize;
    manifest.RowCounts = m_rowCounts;
    // The SQLite copy was hashed while it was written; the tool's dump has to be read again to
    // hash it.
    manifest.Sha256 = m_sha256.isEmpty() ? KelFileSha256(DumpFile) : m_sha256;
    manifest.Write(TKelBackupManifest::PathOf(DumpFile));
}
