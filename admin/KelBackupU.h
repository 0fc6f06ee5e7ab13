#pragma once
// Backing the database up with the backend's own tool (pg_dump in its custom
// format on PostgreSQL, SQLite's online backup through the sqlite3 program),
// each run logged in KEL_BACKUP, with a manifest beside the dump that a
// restore checks.
#include "core/KelDosCommandU.h"
#include "db/KelConnectionU.h"

#include <QDateTime>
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
// Sets `command` to back `source` up into `dumpFile`.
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

// The rows of every table of the program's schemas.
QMap<QString, qint64> KelRowCounts(TKelConnection& connection);
// SHA-256 of a file, hexadecimal; empty when it cannot be read.
QByteArray KelFileSha256(const QString& path);

// One backup: the log row appended, the tool run, the row completed (result,
// size in kilobytes, end time) and the manifest written.  A tool that cannot
// start, or fails, ends the run with the row completed as a failure.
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

Q_SIGNALS:
    // A line for the person: the tool's output, then the closing lines.
    void Line(const QString& text);
    void Done();

private:
    void finish();
    void writeManifest();

    TKelConnection& m_connection;
    QMap<QString, qint64> m_rowCounts;
    TKelBackupSource m_source;
    QString m_programVersion;
};
