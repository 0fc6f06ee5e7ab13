#include "archive/export/RedactedExportU.h"

#include "archive/AnnotationStoreU.h"
#include "archive/ArchiveStoreU.h"
#include "archive/FileExtractU.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/editor/EditImageSaveU.h"
#include "base/KelErrorU.h"
#include "imaging/annotate/AnnotationPainterU.h"
#include "imaging/formats/PdfGraphicU.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
const QString PdfExtension = QStringLiteral("pdf");

bool isPicture(const TEditedImage& file)
{
    return KelOpensInImageEditor(file.MimeType);
}

// What a redrawn picture is written as: its own format where the kit writes it, else PDF (which holds
// any number of pages) or PNG.
QString outputExtension(const TEditedImage& file, int pages)
{
    if (KelWritableFormat(file.Extension))
        return file.Extension.toLower();
    if (pages > 1 || file.Extension.compare(PdfExtension, Qt::CaseInsensitive) == 0)
        return PdfExtension;
    return QStringLiteral("png");
}

// The words of a page that may leave with it: none that a box hiding content meets or touches.
TPageWords exportableWords(const TPageWords& words, QSize page, const TAnnotationMarks& marks, int pageNo)
{
    QList<QRect> hidden;
    for (const TAnnotationMark& mark : KelMarksOnPage(marks, pageNo))
        if (KelConcealsContent(mark))
            hidden << mark.Rect;
    return words.ScaledTo(page).Outside(hidden);
}

// The pages of one file, each read, drawn on and handed to a writer in turn: never more than one
// page in memory.  A PDF page also gets the words recognised on it as its invisible text.
class TRedrawnPages {
public:
    TRedrawnPages(const TEditedImage& file, const TAnnotationMarks& marks, bool withOtherMarks,
                  QHash<int, TPageWords> words)
        : m_file(file),
          m_marks(marks),
          m_withOtherMarks(withOtherMarks),
          m_words(std::move(words)),
          m_count(TGraphicFormats::Instance().ImageCount(file.Original, file.Source()))
    {
    }

    int count() const { return m_count; }

    // Page `index` (from 0) with its marks drawn in, as `writer`'s image at the page's resolution.
    void drawInto(int index, TDibGraphic& writer) const
    {
        const std::unique_ptr<TDibGraphic> page =
            TGraphicFormats::Instance().Load(m_file.Original, m_file.Source(), index);
        const QImage image = page->ToImage();
        writer.AssignImage(KelRedactedPage(image, m_marks, index + 1, m_withOtherMarks));
        writer.SetResolution(page->XDotsPerInch(), page->YDotsPerInch());
        ApplyArchiveSaveOptions(writer);
        if (auto* pdf = dynamic_cast<TPdfGraphic*>(&writer))
            pdf->SetTextLayer(exportableWords(m_words.value(index + 1), image.size(), m_marks, index + 1));
    }

    // Every page into `stream` through one writer of the extension's format.
    void writeAll(const QString& extension, QIODevice& stream) const
    {
        std::unique_ptr<TDibGraphic> writer = TGraphicFormats::Instance().CreateForExtension(extension);
        for (int index = 0; index < m_count; ++index) {
            drawInto(index, *writer);
            if (index == 0)
                writer->SaveToStream(stream);
            else
                writer->AppendToStream(stream);
        }
    }

private:
    const TEditedImage& m_file;
    const TAnnotationMarks& m_marks;
    const bool m_withOtherMarks;
    const QHash<int, TPageWords> m_words;
    const int m_count;
};

bool marksDrawn(const TAnnotationMarks& marks, bool withOtherMarks)
{
    return std::any_of(marks.begin(), marks.end(), [withOtherMarks](const TAnnotationMark& mark) {
        return KelConcealsContent(mark) || (withOtherMarks && mark.Visible);
    });
}

// The file's name without folder parts; the extension comes apart unless the name ends in it already.
std::pair<QString, QString> nameAndExtension(const TEditedImage& file, const QString& extension)
{
    QString name = KelSafeFileName(file.Name);
    if (name.isEmpty())
        name = QStringLiteral("ملف %1").arg(file.FileId.toString());
    const QFileInfo named(name);
    if (!extension.isEmpty() && named.suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return {named.completeBaseName(), named.suffix()};
    return {name, extension};
}

QString notExported(const QString& name, const QString& reason)
{
    return QStringLiteral("لم يُصدَّر الملف %1: %2").arg(name, reason);
}
} // namespace

TRedactedExport::TRedactedExport(TKelConnection& connection, bool withOtherMarks, TExportMarks marks)
    : m_connection(connection), m_withOtherMarks(withOtherMarks), m_marks(std::move(marks))
{
}

TAnnotationMarks TRedactedExport::marksOf(const QVariant& file) const
{
    return m_marks ? m_marks(file) : TAnnotationStore(m_connection).Load(file);
}

QStringList TRedactedExport::ToFolder(const QList<QVariant>& files, const QString& folder)
{
    QStringList written;
    for (const QVariant& key : files) {
        TEditedImage file;
        if (!KelEditorStore::readArchiveFile(m_connection, key, file))
            continue; // a folder row, or one deleted meanwhile: nothing to copy
        try {
            if (file.Original.isEmpty())
                throw EKelError(QStringLiteral("لا محتوى له في قاعدة البيانات"));
            const TAnnotationMarks marks = isPicture(file) ? marksOf(key) : TAnnotationMarks();
            if (!marksDrawn(marks, m_withOtherMarks)) {
                const auto [stem, extension] = nameAndExtension(file, file.Extension);
                written << KelWriteNewFile(folder, stem, extension, file.Original);
                continue;
            }
            const TRedrawnPages pages(file, marks, m_withOtherMarks,
                                      KelArchiveStore::recognisedWords(m_connection, key));
            const QString extension = outputExtension(file, pages.count());
            QByteArray bytes;
            QBuffer stream(&bytes);
            stream.open(QIODevice::WriteOnly);
            pages.writeAll(extension, stream); // the writer is gone (a PDF finished) before the bytes are used
            const auto [stem, suffix] = nameAndExtension(file, extension);
            written << KelWriteNewFile(folder, stem, suffix, bytes);
        } catch (const EKelError& error) {
            Skipped << notExported(file.Name, error.message());
        }
    }
    return written;
}

void TRedactedExport::ToPdf(const QList<QVariant>& files, const QString& pdfFile)
{
    QSaveFile output(pdfFile);
    if (!output.open(QIODevice::WriteOnly))
        throw EKelError(QStringLiteral("تعذر إنشاء الملف %1: %2").arg(pdfFile, output.errorString()));
    int written = 0;
    {
        TPdfGraphic pdf; // finished before the file is committed
        for (const QVariant& key : files) {
            TEditedImage file;
            if (!KelEditorStore::readArchiveFile(m_connection, key, file))
                continue;
            if (!isPicture(file)) {
                Skipped << notExported(file.Name, QStringLiteral("ليس صورة، ولا يوضع في ملف PDF"));
                continue;
            }
            try {
                const TAnnotationMarks marks = marksOf(key);
                const TRedrawnPages pages(file, marks, m_withOtherMarks,
                                          KelArchiveStore::recognisedWords(m_connection, key));
                for (int index = 0; index < pages.count(); ++index) {
                    pages.drawInto(index, pdf);
                    if (written++ == 0)
                        pdf.SaveToStream(output);
                    else
                        pdf.AppendToStream(output);
                }
            } catch (const EKelError& error) {
                Skipped << notExported(file.Name, error.message());
            }
        }
        pdf.FinishDocument();
    }
    if (written == 0) {
        output.cancelWriting();
        throw EKelError(QStringLiteral("لا توجد صور بين الملفات المختارة تصدر إلى ملف PDF"));
    }
    if (!output.commit())
        throw EKelError(QStringLiteral("تعذرت الكتابة في الملف %1: %2").arg(pdfFile, output.errorString()));
}

QList<QVariant> KelDocumentFiles(TKelConnection& connection, const QVariant& document)
{
    QList<QVariant> files;
    QSqlQuery rows = connection.run(QStringLiteral("export.document_files"), {{QStringLiteral("document"), document}});
    while (rows.next())
        files << rows.value(0);
    return files;
}
