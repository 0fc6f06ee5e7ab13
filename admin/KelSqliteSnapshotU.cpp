#include "admin/KelSqliteSnapshotU.h"

#include "admin/KelSha256U.h"
#include "base/KelErrorU.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int SnapshotTries = 5;
constexpr qint64 SnapshotPiece = 4 << 20;

// One connection to the archive file, closed when it goes.
class TSnapshotConnection {
public:
    explicit TSnapshotConnection(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw EKelError(failure(QStringLiteral("تعذر فتح قاعدة البيانات: ")));
        sqlite3_busy_timeout(m_handle, 5000);
        // Reading the schema reads the file's header: only then does the connection know the file keeps
        // a write-ahead log (before, a checkpoint reports a log of -1 frames as for a file without one).
        Exec("SELECT count(*) FROM sqlite_master");
    }
    ~TSnapshotConnection() { sqlite3_close_v2(m_handle); }

    sqlite3* Handle() const { return m_handle; }
    // The connection's own handle on the database file. The file is read through it, never through a
    // second descriptor: closing any descriptor of a file drops every POSIX lock the process holds on it,
    // and without its locks another process's last connection would fold and remove the log under ours.
    sqlite3_file* File() const
    {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods)
            throw EKelError(failure(QStringLiteral("تعذر قراءة قاعدة البيانات: ")));
        return file;
    }

    void Exec(const char* statement)
    {
        if (sqlite3_exec(m_handle, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EKelError(failure(QStringLiteral("تعذر قراءة قاعدة البيانات: ")));
    }
    // True when every change the write-ahead log holds is in the database file.
    bool LogCheckpointed()
    {
        int logged = 0, checkpointed = 0;
        const int code =
            sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &checkpointed);
        return code == SQLITE_OK && logged == checkpointed; // both -1 outside write-ahead logging
    }

private:
    QString failure(const QString& what) const
    {
        return what + QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : "out of memory");
    }

    sqlite3* m_handle = nullptr;
};

// A new, empty `target` its owner's alone, open for writing.
int CreatePrivateFile(const QString& target)
{
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        throw EKelError(
            QStringLiteral("تعذر إنشاء ملف النسخة %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno))));
    return out;
}

// Copies `source` to a new `target`, hashing each piece as it passes; the target is synced before the end.
QByteArray CopyAndHash(sqlite3_file* source, const QString& target)
{
    sqlite3_int64 size = 0;
    if (source->pMethods->xFileSize(source, &size) != SQLITE_OK)
        throw EKelError(QStringLiteral("تعذر قراءة حجم قاعدة البيانات"));
    const int out = CreatePrivateFile(target);
    TKelSha256 hash;
    QByteArray piece(SnapshotPiece, Qt::Uninitialized);
    QString error;
    for (sqlite3_int64 offset = 0; error.isEmpty() && offset < size;) {
        const int got = int(std::min<sqlite3_int64>(piece.size(), size - offset));
        if (source->pMethods->xRead(source, piece.data(), got, offset) != SQLITE_OK) {
            error = QStringLiteral("تعذر قراءة قاعدة البيانات");
            break;
        }
        hash.Add(piece.constData(), got);
        for (qint64 written = 0; error.isEmpty() && written < got;) {
            const ssize_t done = ::write(out, piece.constData() + written, size_t(got - written));
            if (done < 0)
                error = QString::fromLocal8Bit(strerror(errno)); // a full disk ends here
            else
                written += done;
        }
        offset += got;
    }
    if (error.isEmpty() && ::fdatasync(out) != 0)
        error = QString::fromLocal8Bit(strerror(errno));
    ::close(out);
    if (!error.isEmpty())
        throw EKelError(QStringLiteral("تعذر كتابة ملف النسخة %1: %2").arg(target, error));
    return hash.Hex();
}

// SQLite's online backup into `target`, reading the log where the file lags behind; hashed afterwards.
QByteArray BackUpThroughTheLog(sqlite3* source, const QString& target)
{
    ::close(CreatePrivateFile(target)); // SQLite keeps the mode of the file it finds
    sqlite3* copy = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (sqlite3_backup* backup = code == SQLITE_OK ? sqlite3_backup_init(copy, "main", source, "main") : nullptr) {
        const int stepped = sqlite3_backup_step(backup, -1);
        code = sqlite3_backup_finish(backup);
        if (code == SQLITE_OK && stepped != SQLITE_DONE)
            code = stepped;
    } else if (code == SQLITE_OK) {
        code = sqlite3_errcode(copy);
    }
    const QString reason = QString::fromUtf8(code == SQLITE_OK ? "" : sqlite3_errstr(code));
    sqlite3_close_v2(copy);
    if (code != SQLITE_OK)
        throw EKelError(QStringLiteral("تعذر كتابة ملف النسخة %1: %2").arg(target, reason));
    const QByteArray hash = KelFileSha256(target);
    if (hash.isEmpty())
        throw EKelError(QStringLiteral("تعذر قراءة ملف النسخة %1").arg(target));
    return hash;
}
} // namespace

TKelSqliteSnapshot KelCopySqliteSnapshot(const QString& source, const QString& target)
{
    try {
        TSnapshotConnection reader(source);
        TSnapshotConnection checkpointer(source);
        for (int attempt = 0; attempt < SnapshotTries; ++attempt) {
            checkpointer.LogCheckpointed(); // most changes reach the file before the snapshot begins
            reader.Exec("BEGIN; SELECT count(*) FROM sqlite_master");
            // The reader's snapshot blocks checkpoints past it, so once the log is checkpointed up to
            // its end the file holds the snapshot and stays as it is until the reader ends.
            if (checkpointer.LogCheckpointed()) {
                TKelSqliteSnapshot snapshot {CopyAndHash(reader.File(), target), QString()};
                reader.Exec("COMMIT");
                return snapshot;
            }
            reader.Exec("COMMIT");
            QThread::msleep(20 * (attempt + 1));
        }
        // A reader holding an old snapshot (or a busy writer) keeps the log ahead of the file.
        return {BackUpThroughTheLog(reader.Handle(), target), QString()};
    } catch (const EKelError& error) {
        QFile::remove(target);
        return {QByteArray(), error.message()};
    }
}
