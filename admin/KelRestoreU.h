#pragma once
// Restoring a backup this program made into a database: the dump is checked
// against its manifest (size and SHA-256) before the target is touched, the
// target must be empty unless it is to be replaced, and afterwards the schema
// version and the rows of every table must be what the manifest recorded.
#include "admin/KelBackupU.h"

#include <functional>

class TKelRestore {
public:
    using TProgress = std::function<void(const QString& line)>;

    // `connection` is the connection the target is reached through (closed
    // or open); `target` names the database and the account.
    TKelRestore(TKelConnection& connection, const TKelBackupSource& target, TProgress progress);

    static const QString NotOurs;  // the dump is truncated, altered or not this program's
    static const QString NotEmpty; // the target holds data and --replace was not given

    // Throws EKelError (in Arabic) when the dump is refused, the tool fails
    // or the restored database differs from the manifest.
    void Run(const QString& dumpFile, bool replace);

private:
    // The manifest, checked against the dump's size, the target's backend and the program.
    TKelBackupManifest checkedManifest(const QString& dumpFile) const;
    void requireChecksum(const QString& dumpFile, const TKelBackupManifest& manifest) const;
    void requireEmptyOrReplace(bool replace);
    void restoreSqlite(const QString& dumpFile, const TKelBackupManifest& manifest);
    void restorePostgres(const QString& dumpFile, bool replace);
    void verify(const TKelBackupManifest& manifest);
    // Whether the manifest's `table` is one whose rows are those of other tables (counted as such) rather
    // than its own: SQLite's virtual tables over their shadow tables.
    bool rowsHeldElsewhere(const QString& table, const QMap<QString, qint64>& counted);
    void openTarget();

    TKelConnection& m_connection;
    TKelBackupSource m_target;
    TProgress m_progress;
};

// Runs `command` and waits for its end in a local event loop (for commands
// without a window); every complete line goes to `line`.
void KelRunToEnd(TVyDosCommand& command, const std::function<void(const QString&)>& line);
