#include "archive/FileIntakeU.h"

#include "db/KelContentWriterU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "imaging/decoder/DecoderChannelU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <cstring>

QString MimeTypeOfFile(const QString& fileName)
{
    static const QMimeDatabase mimes;
    if (QFileInfo(fileName).suffix().isEmpty())
        return QStringLiteral("application/octet-stream");
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

namespace {
// A commit waits for the disk, so files are committed in batches.
constexpr int BatchFiles = 512;
constexpr qint64 BatchBytes = 256 * 1024 * 1024;
// FILE_EXT holds this many characters on the server; every backend keeps the same.
constexpr qsizetype ExtensionLength = 50;

const QString FilesTable = QStringLiteral("VYPROJ_DOCS_FOLDERS");
const QString InDatabasePath = QStringLiteral("ضمن قاعدة البيانات");
// What a folder row keeps in FILE_MIME and FILE_EXT, as "إضافة مجلد" writes it.
const QString NoValue = QStringLiteral("null");
const QStringList FileColumns{QStringLiteral("ID"),          QStringLiteral("PROJID"),    QStringLiteral("DOCID"),
                              QStringLiteral("ISFOLDER"),    QStringLiteral("NAME"),      QStringLiteral("PATH"),
                              QStringLiteral("FILE_OR_LOB"), QStringLiteral("PRNT"),      QStringLiteral("FILE_MIME"),
                              QStringLiteral("FILE_EXT")};

QString unreadable(const QString& path, const QString& reason)
{
    return QStringLiteral("تعذرت قراءة الملف %1: %2").arg(path, reason);
}

// A file read front to back in pieces, never mapped: a file that shrinks
// under the reader is an error, not a fault of the process.  A file that
// cannot be read, or that ends before or after the size it had when it was
// opened, is refused by name.
class TFileContent {
public:
    explicit TFileContent(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EKelError(unreadable(path, m_file.errorString()));
        m_size = m_file.size();
    }

    TKelContentSource source()
    {
        return {m_size, [this](char* into, qint64 length) { read(into, length); }};
    }

    qint64 size() const { return m_size; }

    // Everything was read: the file must end here.
    void requireEnd()
    {
        char extra;
        if (readSome(&extra, 1) > 0)
            throw EKelError(changedSize());
    }

private:
    void read(char* into, qint64 length)
    {
        while (length > 0) {
            const qint64 got = readSome(into, length);
            if (got == 0)
                throw EKelError(changedSize()); // it ended early
            into += got;
            length -= got;
        }
    }

    qint64 readSome(char* into, qint64 length)
    {
        const qint64 got = m_file.read(into, length);
        if (got < 0)
            throw EKelError(unreadable(m_file.fileName(), m_file.errorString()));
        return got;
    }

    QString changedSize() const
    {
        return QStringLiteral("تغير حجم الملف %1 أثناء قراءته").arg(m_file.fileName());
    }

    QFile m_file;
    qint64 m_size = 0;
};

// A picture the kit can open is decoded whole by the decoder process before it is
// stored, so a damaged or oversized one never reaches the archive (where it would be
// refused only when opened).  It is read once into a shared area, which the decoder
// reads and the row is written from: the bytes checked are the bytes stored.
class TCheckedImage {
public:
    static bool applies(const QString& path, const QString& mimeType)
    {
        return mimeType.startsWith(QLatin1String("image/")) && TGraphicFormats::Instance().IsFileFormatRegistered(path);
    }

    // Refuses the file by name (EImageRefused) when a page is damaged or too large.
    TCheckedImage(TFileContent& content, const QString& path, const QString& mimeType)
        : m_area(TSharedArea::Create(content.size()))
    {
        content.source().read(m_area.Data(), m_area.Size());
        content.requireEnd();
        TGraphicFormats::Instance().CheckImages(m_area, {QFileInfo(path).fileName(), mimeType, {}});
    }

    TKelContentSource source()
    {
        return {m_area.Size(), [this](char* into, qint64 length) {
                    std::memcpy(into, m_area.Data() + m_written, size_t(length));
                    m_written += length;
                }};
    }

private:
    TSharedArea m_area;
    qint64 m_written = 0;
};
} // namespace

namespace {
// One import: entries stored a batch at a time, each batch as one stream of
// rows; a batch that fails is stored again one entry at a time, each under a
// savepoint of its own, so a bad file still leaves the others stored.
class TImport {
public:
    TImport(TKelConnection& connection, const QList<TKelImportEntry>& entries, const TKelImportTarget& target,
            const std::function<bool(const TKelImportProgress&)>& progress)
        : m_connection(connection),
          m_entries(entries),
          m_target(target),
          m_progress(progress),
          m_reserved(KelReserveKeys(connection, int(entries.size()))) // one trip for every key
    {
        for (const TKelImportEntry& entry : entries)
            if (!entry.IsFolder()) {
                ++m_done.TotalFiles;
                m_done.TotalBytes += entry.Size;
            }
    }

    QList<qlonglong> run()
    {
        for (int first = 0; first < m_entries.size() && !m_stopped;) {
            int end = batchEnd(first);
            const qsizetype committed = m_keys.size();
            try {
                try {
                    storeBatch(first, end);
                } catch (const EKelConnectionLost&) {
                    throw;
                } catch (const EKelError&) {
                    storeOneByOne(first, end);
                }
            } catch (const EKelConnectionLost& lost) {
                // The open batch went with the server's session: its files and
                // the ones not reached yet are not stored; the committed ones are.
                m_keys.resize(committed);
                for (const TKelImportEntry& entry : m_entries.mid(first))
                    if (!entry.IsFolder())
                        m_failures << QStringLiteral("لم يُخزَّن الملف %1: %2").arg(entry.Path, lost.message());
                break;
            }
            first = end;
        }
        if (!m_failures.isEmpty())
            throw EKelImportError(m_failures.join(QLatin1Char('\n')), m_keys);
        return m_keys;
    }

private:
    int batchEnd(int first) const
    {
        int end = first;
        qint64 bytes = 0;
        while (end < m_entries.size() && end - first < BatchFiles && bytes < BatchBytes)
            bytes += m_entries.at(end++).Size;
        return end;
    }

    // Stores entries first..end-1 together; a stop asked for on the way ends
    // the batch (and `end`) at the file just stored.  A refused picture is
    // left out (nothing of it was written) and named once the batch holds.
    void storeBatch(int first, int& end)
    {
        TKelTransaction transaction(m_connection);
        TKelContentWriter writer(m_connection, FilesTable, FileColumns, QStringLiteral("BIN_ON_DB"));
        QList<qlonglong> stored;
        QStringList refused;
        for (int i = first; i < end; ++i) {
            try {
                store(writer, i);
                stored << m_reserved.at(i);
            } catch (const EImageRefused& picture) {
                refused << picture.message();
            }
            if (!report(i))
                end = i + 1;
        }
        writer.finish();
        transaction.commit();
        m_keys += stored;
        m_failures += refused;
    }

    void storeOneByOne(int first, int end)
    {
        TKelTransaction transaction(m_connection);
        QSet<int> lostFolders;
        for (int i = first; i < end; ++i) {
            const TKelImportEntry& entry = m_entries.at(i);
            if (entry.Parent >= 0 && lostFolders.contains(entry.Parent)) {
                if (entry.IsFolder())
                    lostFolders << i;
                else
                    m_failures << QStringLiteral("لم يُخزَّن الملف %1: لم يُحفظ المجلد الذي يحويه").arg(entry.Path);
            } else {
                try {
                    TKelSavepoint savepoint(m_connection);
                    TKelContentWriter writer(m_connection, FilesTable, FileColumns, QStringLiteral("BIN_ON_DB"));
                    store(writer, i);
                    writer.finish();
                    savepoint.release();
                    m_keys << m_reserved.at(i);
                } catch (const EKelConnectionLost&) {
                    throw; // the whole batch is gone, not this file alone
                } catch (const EKelDBError& error) {
                    refuse(i, error.message(), lostFolders);
                } catch (const EKelError& error) {
                    m_failures << error.message(); // it names the file already
                }
            }
            if (!report(i))
                break;
        }
        transaction.commit();
    }

    void refuse(int index, const QString& reason, QSet<int>& lostFolders)
    {
        const TKelImportEntry& entry = m_entries.at(index);
        if (entry.IsFolder()) {
            lostFolders << index;
            m_failures << QStringLiteral("تعذر حفظ المجلد %1: %2").arg(entry.FolderName, reason);
        } else {
            m_failures << QStringLiteral("تعذر حفظ الملف %1: %2").arg(entry.Path, reason);
        }
    }

    QVariant parentOf(const TKelImportEntry& entry) const
    {
        return entry.Parent < 0 ? m_target.folderId : QVariant(m_reserved.at(entry.Parent));
    }

    void store(TKelContentWriter& writer, int index)
    {
        const TKelImportEntry& entry = m_entries.at(index);
        if (entry.IsFolder()) {
            // As "إضافة مجلد" makes a folder row, filed under its parent.
            writer.addWithoutContent({m_reserved.at(index), m_target.projectId, m_target.documentId, 1,
                                      entry.FolderName, InDatabasePath, 1, parentOf(entry), NoValue, NoValue});
            return;
        }
        const QString& path = entry.Path;
        const QString mimeType = MimeTypeOfFile(path);
        TFileContent content(path);
        const QVariantList row {m_reserved.at(index),
                                m_target.projectId,
                                m_target.documentId,
                                0,
                                QFileInfo(path).fileName(),
                                InDatabasePath,
                                1,
                                parentOf(entry),
                                mimeType,
                                KelStoredExtension(path)};
        if (TCheckedImage::applies(path, mimeType)) {
            TCheckedImage image(content, path, mimeType);
            writer.add(row, image.source());
            return;
        }
        writer.add(row, content.source());
        content.requireEnd();
    }

    // Tells the caller how far the import is once a file entry is done (also
    // when a batch is stored again, but only once per file); false once the
    // caller asked to stop.  Folder rows are not reported: a stop comes after a file.
    bool report(int index)
    {
        const TKelImportEntry& entry = m_entries.at(index);
        if (entry.IsFolder() || index < m_reported)
            return true; // told before the batch was stored again
        m_reported = index + 1;
        ++m_done.Files;
        m_done.Bytes += entry.Size;
        m_stopped = m_progress && !m_progress(m_done);
        return !m_stopped;
    }

    TKelConnection& m_connection;
    const QList<TKelImportEntry>& m_entries;
    const TKelImportTarget& m_target;
    const std::function<bool(const TKelImportProgress&)>& m_progress;
    const QList<qlonglong> m_reserved;
    QList<qlonglong> m_keys;
    QStringList m_failures;
    TKelImportProgress m_done;
    int m_reported = 0;
    bool m_stopped = false;
};
} // namespace

QList<qlonglong> KelImportEntries(TKelConnection& connection, const QList<TKelImportEntry>& entries,
                                  const TKelImportTarget& target,
                                  const std::function<bool(const TKelImportProgress&)>& progress)
{
    return TImport(connection, entries, target, progress).run();
}

QList<qlonglong> KelImportFiles(TKelConnection& connection, const QStringList& files, const TKelImportTarget& target,
                                const std::function<bool(int done, int total)>& progress)
{
    QList<TKelImportEntry> entries;
    entries.reserve(files.size());
    for (const QString& path : files)
        entries.append({path, QString(), QFileInfo(path).size()});
    std::function<bool(const TKelImportProgress&)> step;
    if (progress)
        step = [&progress](const TKelImportProgress& done) {
            return progress(done.Files, done.TotalFiles);
        };
    return KelImportEntries(connection, entries, target, step);
}

QString KelStoredExtension(const QString& path)
{
    const QList<uint> characters = QFileInfo(path).suffix().toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             std::min(characters.size(), ExtensionLength));
}
