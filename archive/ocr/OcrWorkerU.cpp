/*
 * Runs one queue job per call: claim a page, read the file's bytes from the database, decode the
 * requested page, hand it to the engine, then record the text or the failure. Read reports the
 * file's page count back to RunOne, which passes it to finish so that page 1 can queue the others.
 */
#include "archive/ocr/OcrWorkerU.h"

#include "imaging/formats/GraphicFormatsU.h"

#include <QSqlQuery>

TOcrWorker::TOcrWorker(TKelConnection& connection, const QString& name, std::unique_ptr<TOcrEngine> engine)
    : m_connection(connection), m_name(name), m_engine(std::move(engine))
{
}

bool TOcrWorker::RunOne()
{
    const std::optional<TOcrJob> job = KelOcrQueue::claim(m_connection, m_name);
    // False only when nothing was claimed, so the caller can tell an idle queue from a page
    // handled.
    if (!job)
        return false;
    // Read replaces this once it has counted the file's images.
    int pageCount = 1;
    TOcrReading reading;
    try {
        reading = Read(*job, pageCount);
    } catch (const EKelError& error) {
        KelOcrQueue::fail(m_connection, *job, m_name, error.message());
        return true;
    } catch (const std::bad_alloc&) {
        KelOcrQueue::fail(m_connection, *job, m_name, QStringLiteral("الصفحة أكبر من الذاكرة المتاحة"));
        return true;
    }
    KelOcrQueue::finish(m_connection, *job, m_name, reading, pageCount);
    return true;
}

TOcrReading TOcrWorker::Read(const TOcrJob& job, int& pageCount)
{
    QSqlQuery source = m_connection.run(QStringLiteral("ocr.file_source"), {{QStringLiteral("file"), job.File}});
    if (!source.next())
        throw EOcrError(QStringLiteral("الملف غير موجود"));
    const TImageSource image {source.value(0).toString(), source.value(1).toString(), source.value(2).toString()};
    const QByteArray bytes = source.value(3).toByteArray();
    // The query is released before the bytes are decoded and recognised.
    source.finish();
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    pageCount = formats.ImageCount(bytes, image);
    // Job pages count from 1, Load's index from 0: page 1 loads image 0, and page 3 of a two-page
    // file throws.
    if (job.Page > pageCount)
        throw EOcrError(QStringLiteral("الصفحة %1 غير موجودة في الملف").arg(job.Page));
    const QImage page = formats.Load(bytes, image, job.Page - 1)->ToImage();
    // The size limit is checked on the decoded page, before the engine's own preparation scales it
    // down.
    if (page.width() > OcrLargestSourcePage.width() || page.height() > OcrLargestSourcePage.height())
        throw EOcrError(QStringLiteral("الصفحة أكبر من الحد المسموح به للتعرف على النصوص (%1 × %2 نقطة)")
                            .arg(page.width())
                            .arg(page.height()));
    return m_engine->Recognize(page);
}
