/*
 * Turns a folder on disk into an ordered list of folder and file entries, then hands that list to
 * KelImportEntries. TFolderWalk recurses depth-first, appending each folder's entry before its
 * contents and giving the folder's index to its children as their Parent. admitted and skip decide
 * what is left out and record why. KelImportFolder plans the whole tree before storing anything.
 */
#include "archive/FolderImportU.h"

#include "db/KelErrorsU.h"
#include "db/KelTextLimitsU.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {
// Walks one folder after another, keeping the chain of folders it is in so that a link into a
// folder above it is not followed round and round.
class TFolderWalk {
public:
    // m_root is canonical, with links resolved, and is empty when the folder does not exist; run
    // turns that into an error. The name check is held by reference, so the walk must not outlive
    // the caller's function object.
    TFolderWalk(const QString& root, const std::function<bool(const QString&)>& nameFits)
        : m_root(QFileInfo(root).canonicalFilePath()), m_nameFits(nameFits)
    {
    }

    TFolderImportPlan run(const QString& folder)
    {
        const QFileInfo info(folder);
        if (!info.isDir() || m_root.isEmpty())
            throw EKelError(QStringLiteral("المجلد %1 غير موجود").arg(folder));
        // The chosen folder becomes entry 0, and parent -1 files it under the target's folder.
        addFolder(info, -1);
        return std::move(m_plan);
    }

private:
    void addFolder(const QFileInfo& folder, int parent)
    {
        const QString name = folder.fileName();
        if (!m_nameFits(name)) {
            skip(folder, QStringLiteral("اسم المجلد أطول مما يحفظ"));
            return;
        }
        // Read before the append, so it is this folder's own index and the Parent of everything
        // found in it.
        const int index = int(m_plan.Entries.size());
        m_plan.Entries.append({QString(), name, 0, parent});
        // Pushed here and popped at the end, so the chain holds exactly the folders above what is
        // being walked.
        m_chain << folder.canonicalFilePath();
        const QDir dir(folder.filePath());
        const QDir::Filters all = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        // The file pass drops directories, so no folder is taken as a file.
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | all, QDir::Name))
            if (!file.isDir())
                addFile(file, index);
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | all, QDir::Name))
            if (sub.isDir() && admitted(sub)) // System lists other kinds beside the folders too
                addFolder(sub, index);
        // An unreadable folder lists nothing; its row stays in the plan, empty, and the reason is
        // recorded.
        if (!dir.isReadable())
            skip(folder, QStringLiteral("لا يمكن قراءة محتوى المجلد"));
        m_chain.removeLast();
    }

    void addFile(const QFileInfo& file, int parent)
    {
        if (!admitted(file))
            return;
        if (!file.isFile()) {
            skip(file, QStringLiteral("ليس ملفاً عادياً"));
            return;
        }
        m_plan.Entries.append({file.absoluteFilePath(), QString(), file.size(), parent});
    }

    // Hidden entries and links that leave the folder are left out, and said so.
    bool admitted(const QFileInfo& entry)
    {
        if (entry.fileName().startsWith(QLatin1Char('.')) || entry.isHidden()) {
            skip(entry, QStringLiteral("مخفي"));
            return false;
        }
        if (!entry.isSymLink())
            return true;
        const QString target = entry.canonicalFilePath();
        // A broken link has no canonical path and counts as leading out. The added slash stops a
        // prefix match: with root /a/b, a target /a/bc is refused because /a/bc/ does not start
        // with /a/b/.
        if (target.isEmpty() || !(target + QLatin1Char('/')).startsWith(m_root + QLatin1Char('/'))) {
            skip(entry, QStringLiteral("رابط إلى خارج المجلد"));
            return false;
        }
        // A link to the current folder or one above it would recurse forever. Links to other
        // folders inside the root are followed like real folders.
        if (entry.isDir() && m_chain.contains(target)) {
            skip(entry, QStringLiteral("رابط إلى مجلد يحويه"));
            return false;
        }
        return true;
    }

    void skip(const QFileInfo& entry, const QString& reason)
    {
        m_plan.Skipped << QStringLiteral("%1: %2").arg(entry.absoluteFilePath(), reason);
    }

    const QString m_root;
    const std::function<bool(const QString&)>& m_nameFits;
    QStringList m_chain;
    TFolderImportPlan m_plan;
};

QString megabytes(qint64 bytes)
{
    return QLocale::c().toString(double(bytes) / (1024 * 1024), 'f', 1);
}

QString timeLeft(qint64 milliseconds)
{
    // Rounds up to whole seconds. For example, 1001 ms gives 2 s, and 125000 ms gives 2 minutes
    // and 5 seconds.
    const qint64 seconds = (milliseconds + 999) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 ثانية").arg(seconds);
    return QStringLiteral("%1 دقيقة و%2 ثانية").arg(seconds / 60).arg(seconds % 60);
}
} // namespace

TFolderImportPlan KelPlanFolderImport(const QString& folder, const std::function<bool(const QString&)>& nameFits)
{
    return TFolderWalk(folder, nameFits).run(folder);
}

TFolderImportResult KelImportFolder(TKelConnection& connection, const QString& folder, const TKelImportTarget& target,
                                    const std::function<bool(const TKelImportProgress&)>& progress)
{
    // A limit of zero or less is taken as no limit, and a name holding a NUL never fits.
    const int limit =
        KelTextLimits::columnLimit(connection, QStringLiteral("VYPROJ_DOCS_FOLDERS"), QStringLiteral("NAME"));
    const auto nameFits = [limit](const QString& name) {
        return !name.contains(QChar(0)) && (limit <= 0 || name.size() <= limit);
    };
    TFolderImportPlan plan = KelPlanFolderImport(folder, nameFits);
    try {
        return {KelImportEntries(connection, plan.Entries, target, progress), plan.Skipped};
    } catch (EKelImportError& failed) {
        // The caught object itself is overwritten, so the bare throw rethrows it with the skipped
        // list added and the same Stored keys.
        if (!plan.Skipped.isEmpty())
            failed = EKelImportError(failed.message() + QLatin1Char('\n') + plan.Skipped.join(QLatin1Char('\n')),
                                     failed.Stored);
        throw;
    }
}

QString KelFolderImportProgressText(const TKelImportProgress& progress, qint64 elapsedMs)
{
    QString text = QStringLiteral("الملفات: %1 من %2\nالحجم: %3 من %4 ميغابايت")
                       .arg(progress.Files)
                       .arg(progress.TotalFiles)
                       .arg(megabytes(progress.Bytes), megabytes(progress.TotalBytes));
    // Scales elapsed time by remaining over done bytes. For example, 10 of 40 MB in 5000 ms gives
    // 5000 × 30 / 10 = 15000 ms. The guard avoids dividing by zero and a negative remainder.
    if (progress.Bytes > 0 && progress.TotalBytes >= progress.Bytes)
        text += QStringLiteral("\nالوقت المتبقي: نحو %1")
                    .arg(timeLeft(elapsedMs * (progress.TotalBytes - progress.Bytes) / progress.Bytes));
    return text;
}
