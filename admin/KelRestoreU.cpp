#include "admin/KelRestoreU.h"

#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

const QString TKelRestore::NotOurs =
    QStringLiteral("النسخة الاحتياطية %1 ناقصة أو معدلة أو ليست من نسخ هذا البرنامج: لم يكتب شيء");
const QString TKelRestore::NotEmpty =
    QStringLiteral("قاعدة البيانات الهدف ليست فارغة: أعد الأمر مع الخيار --replace لاستبدال محتواها");

namespace {
// A value in a libpq connection string.
QString conninfoValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The database pg_restore writes into, named without host, account or
// password (those travel in the environment).
QString restoreDatabase(const TKelServiceAddress& address)
{
    QStringList parts;
    for (const auto& [keyword, value] : address.pgParameters)
        if (keyword == QLatin1String("service") || keyword == QLatin1String("dbname"))
            parts << keyword + QLatin1Char('=') + conninfoValue(value);
    return parts.join(QLatin1Char(' '));
}
// Moves the bytes of `in` into `out` inside the kernel; copy_file_range where the file systems allow it,
// sendfile otherwise.  False, with errno set, on failure.
bool restoreCopyInKernel(int in, int out, off_t size)
{
    bool ranges = true;
    for (off_t done = 0; done < size;) {
        const ssize_t moved = ranges ? ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0)
                                     : ::sendfile(out, in, nullptr, size_t(size - done));
        if (moved < 0 && ranges && done == 0
            && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            ranges = false;
            continue;
        }
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return false;
        if (moved == 0) { // the dump shrank under the copy
            errno = EIO;
            return false;
        }
        done += moved;
    }
    return true;
}

// Copies `source` to a new file `target`, its owner's alone, and syncs it: the copy takes the target's
// place by a rename, which must not leave behind a file whose bytes are not on the disk yet.  Empty when
// it went well, otherwise the system's reason.
QString restoreCopySynced(const QString& source, const QString& target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    struct stat dump {};
    const bool copied =
        out >= 0 && ::fstat(in, &dump) == 0 && restoreCopyInKernel(in, out, dump.st_size) && ::fdatasync(out) == 0;
    const QString reason = copied ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (out >= 0)
        ::close(out);
    ::close(in);
    return reason;
}
} // namespace

void KelRunToEnd(TVyDosCommand& command, const std::function<void(const QString&)>& line)
{
    QEventLoop loop;
    const QMetaObject::Connection lines =
        QObject::connect(&command, &TVyDosCommand::OnNewLine, [&line](const QString& text, TOutputType kind) {
            if (kind == otEntireLine)
                line(text);
        });
    QObject::connect(&command, &TVyDosCommand::OnTerminated, &loop, &QEventLoop::quit);
    command.Execute();
    if (command.Running())
        loop.exec();
    QObject::disconnect(lines);
}

TKelRestore::TKelRestore(TKelConnection& connection, const TKelBackupSource& target, TProgress progress)
    : m_connection(connection), m_target(target), m_progress(std::move(progress))
{
}

void TKelRestore::Run(const QString& dumpFile, bool replace)
{
    const TKelBackupManifest manifest = checkedManifest(dumpFile);
    m_progress(QStringLiteral("النسخة الاحتياطية من إصدار المخطط %1، البرنامج %2")
                   .arg(manifest.SchemaVersion)
                   .arg(manifest.ProgramVersion));
    openTarget();
    requireEmptyOrReplace(replace);
    m_progress(QStringLiteral("بدء الاستعادة..."));
    if (m_target.Address.backend == TKelBackend::SQLite) {
        restoreSqlite(dumpFile, manifest);
    } else {
        requireChecksum(dumpFile, manifest);
        restorePostgres(dumpFile, replace);
    }
    openTarget();
    verify(manifest);
}

TKelBackupManifest TKelRestore::checkedManifest(const QString& dumpFile) const
{
    const QString refusal = NotOurs.arg(dumpFile);
    TKelBackupManifest manifest;
    try {
        manifest = TKelBackupManifest::Read(TKelBackupManifest::PathOf(dumpFile));
    } catch (const EKelError& error) {
        throw EKelError(refusal + QStringLiteral(" (") + error.message() + QLatin1Char(')'));
    }
    if (QFileInfo(dumpFile).size() != manifest.Size)
        throw EKelError(refusal);
    const TKelDialect& dialect = TKelDialect::of(m_target.Address.backend);
    if (manifest.Backend != dialect.name())
        throw EKelError(QStringLiteral("النسخة الاحتياطية مأخوذة من قاعدة بيانات %1 ولا تستعاد في %2")
                            .arg(manifest.Backend, dialect.name()));
    if (manifest.SchemaVersion > TKelSchema::programVersion(m_target.Address.backend))
        throw EKelError(QStringLiteral("النسخة الاحتياطية من إصدار أحدث من هذا البرنامج"));
    return manifest;
}

void TKelRestore::requireChecksum(const QString& dumpFile, const TKelBackupManifest& manifest) const
{
    if (KelFileSha256(dumpFile) != manifest.Sha256)
        throw EKelError(NotOurs.arg(dumpFile));
}

void TKelRestore::openTarget()
{
    m_connection.close();
    m_connection.setNames(m_target.Names);
    m_connection.open(m_target.Address, m_target.User, m_target.Password);
}

void TKelRestore::requireEmptyOrReplace(bool replace)
{
    bool empty = false;
    try {
        empty = TKelSchema::inspect(m_connection) == TKelSchema::State::Empty;
    } catch (const EKelDBError&) {
        empty = false; // a file that is no database still holds something
    }
    if (!empty && !replace)
        throw EKelError(NotEmpty);
}

void TKelRestore::restoreSqlite(const QString& dumpFile, const TKelBackupManifest& manifest)
{
    const QString target = m_target.Address.sqliteFile;
    m_connection.close();
    // The copy is made beside the target and takes its place only once the
    // dump proved whole, so a refusal or a failure leaves the target as it
    // was.  The dump is hashed on another core while it is copied and the
    // copy waits for the disk.
    const QString partial = target + QStringLiteral(".restoring");
    QFile::remove(partial);
    QFuture<QByteArray> checksum = QtConcurrent::run(KelFileSha256, dumpFile);
    const QString copyFailure = restoreCopySynced(dumpFile, partial);
    if (checksum.result() != manifest.Sha256) {
        QFile::remove(partial);
        throw EKelError(NotOurs.arg(dumpFile));
    }
    if (!copyFailure.isEmpty()) {
        QFile::remove(partial);
        throw EKelError(QStringLiteral("تعذر نسخ النسخة الاحتياطية إلى %1: %2").arg(target, copyFailure));
    }
    // A journal of the earlier content must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        throw EKelError(QStringLiteral("تعذر استبدال %1").arg(target));
    m_progress(QStringLiteral("نسخت قاعدة البيانات إلى %1").arg(target));
}

void TKelRestore::restorePostgres(const QString& dumpFile, bool replace)
{
    m_connection.close();
    TVyDosCommand restore;
    restore.Program = QStringLiteral("pg_restore");
    restore.Arguments = {QStringLiteral("--verbose"), QStringLiteral("--exit-on-error"),
                         QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                         QStringLiteral("--no-privileges")};
    // Replacing: the tool drops what the dump holds before it makes it anew,
    // in the same transaction.
    if (replace)
        restore.Arguments << QStringLiteral("--clean") << QStringLiteral("--if-exists");
    restore.Arguments << QStringLiteral("--dbname") << restoreDatabase(m_target.Address) << dumpFile;
    restore.Environment = KelLibpqEnvironment(m_target);
    try {
        KelRunToEnd(restore, m_progress);
    } catch (const TCreateProcessError& error) {
        throw EKelError(QStringLiteral("البرنامج pg_restore غير موجود: ") + error.message());
    }
    if (restore.ExitCode() != 0)
        throw EKelError(QStringLiteral("فشلت الاستعادة: ")
                        + (restore.Lines.isEmpty() ? QString() : restore.Lines.constLast()));
}

void TKelRestore::verify(const TKelBackupManifest& manifest)
{
    const int version = TKelSchema::databaseVersion(m_connection);
    if (version != manifest.SchemaVersion)
        throw EKelError(
            QStringLiteral("إصدار المخطط بعد الاستعادة %1 والنسخة تقول %2").arg(version).arg(manifest.SchemaVersion));
    const QMap<QString, qint64> counts = KelRowCounts(m_connection);
    for (auto it = manifest.RowCounts.cbegin(); it != manifest.RowCounts.cend(); ++it)
        if (counts.value(it.key(), -1) != it.value() && !rowsHeldElsewhere(it.key(), counts))
            throw EKelError(QStringLiteral("عدد صفوف الجدول %1 بعد الاستعادة %2 والنسخة تقول %3")
                                .arg(it.key())
                                .arg(counts.value(it.key(), -1))
                                .arg(it.value()));
    m_progress(QStringLiteral("تمت الاستعادة: إصدار المخطط %1، %2 جدولاً بعدد صفوفها المسجل")
                   .arg(version)
                   .arg(manifest.RowCounts.size()));
}

bool TKelRestore::rowsHeldElsewhere(const QString& table, const QMap<QString, qint64>& counted)
{
    // Manifests written before such tables were left out of the counts still name them.
    return !counted.contains(table)
        && m_connection.run(QStringLiteral("backup.rows_held_elsewhere"), {{QStringLiteral("table"), table}}).next();
}
