#pragma once
// Backing the database up: pg_dump in its custom format on PostgreSQL, a
// consistent copy of the file taken in-process on SQLite; each run logged in
// KEL_BACKUP, with a manifest beside the dump that a restore checks.
#include "admin/KelSha256U.h"
#include "admin/KelSqliteSnapshotU.h"
#include "core/KelDosCommandU.h"
#include "db/KelConnectionU.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QMap>
#include <QObject>

// The proposed name of a backup: the prefix, then day, month, year, hour and
// minute without leading zeros, each after "_".
QString KelBackupFileName(const QString& prefix, const QDateTime& at);
// The dump file of a chosen name: its extension replaced by ".Dmp".
QString KelDumpFileOf(const QString& chosen);
// Whole kilobytes, rounded toward zero (a missing file's -1 gives 0).
qint64 KelKilobytes(qint64 bytes);
// A size with up to two decimals and its unit: gigabytes above 2^30 bytes,
// megabytes from 2^20 + 1, bytes below 1025, kilobytes otherwise.
QString KelSizeText(qint64 bytes);

// The database a backup is taken from or restored into, and the account.
struct TKelBackupSource {
    TKelServiceAddress Address;
    TKelSchemaNames Names;
    QString User;
    QString Password; // travels to the tool in its environment only
};

// libpq's environment for a server database: the service's parameters and
// the account, so that neither the password nor the address is an argument.
QProcessEnvironment KelLibpqEnvironment(const TKelBackupSource& source);
// Sets `command` to dump the server database `source` into `dumpFile`.
void KelPrepareBackupTool(TVyDosCommand& command, const TKelBackupSource& source, const QString& dumpFile);

// What a backup holds, written beside the dump as "<dump>.manifest".
struct TKelBackupManifest {
    QString Program;
    QString ProgramVersion;
    QString Backend; // "sqlite" or "postgres"
    int SchemaVersion = 0;
    QMap<QString, qint64> RowCounts; // by table ("schema.table" on a server), counted while the tool runs
    qint64 Size = -1;                // of the dump, in bytes
    QByteArray Sha256;               // of the dump, hexadecimal

    static QString PathOf(const QString& dumpFile);
    void Write(const QString& path) const;
    // Throws EKelError (in Arabic) for a file that is missing or not a manifest of this program.
    static TKelBackupManifest Read(const QString& path);
};

// The rows of every table of the program's schemas that holds rows of its own (a virtual table's are
// its shadow tables', counted as such).
QMap<QString, qint64> KelRowCounts(TKelConnection& connection);

// One backup: the log row appended, the copy made (on a server, the tool
// run), the row completed (result, size in kilobytes, end time) and the
// manifest written.  A copy that fails, or a tool that cannot start or fails,
// ends the run with the row completed as a failure.
class TKelBackupRun : public QObject {
    Q_OBJECT
public:
    static const QString Succeeded;    // the result of a run that ended well
    static const QString FailedPrefix; // before the tool's last words when it failed
    static const QString Finished;     // "انتهى تنفيذ برنامج التصدير."
    static const QString SizePrefix;   // "حجم الملف الناتج: "

    // `connection` is open on the database `source` names: the row is
    // written and the rows are counted there.
    TKelBackupRun(TKelConnection& connection, const TKelBackupSource& source, const QString& programVersion,
                  QObject* owner = nullptr);

    TVyDosCommand Command;
    qlonglong RowId = 0;
    QString DumpFile;
    QString Result;
    bool Ok = false;
    qint64 DumpSize = -1;

    void Start(const QString& dumpFile, const QString& userName);
    // From Start until the row is completed (or while a tool started by hand runs).
    bool Running() const;

Q_SIGNALS:
    // A line for the person: the tool's output, then the closing lines.
    void Line(const QString& text);
    void Done();

private:
    void finish();
    // Ok and Result of the ended copy or tool.
    void judgeRun();
    void writeManifest();

    TKelConnection& m_connection;
    QMap<QString, qint64> m_rowCounts;
    QFutureWatcher<TKelSqliteSnapshot> m_snapshot;
    QByteArray m_sha256; // of the embedded archive's copy, hashed while it was made
    bool m_running = false;
    bool m_copyInProcess = false; // the embedded archive's copy, not a tool
    TKelBackupSource m_source;
    QString m_programVersion;
};
