/*
 * Decodes pages in the calling process. ReaderAmong picks the first admitted, registered format
 * whose class accepts the bytes, Guarded turns failures of a decoding step into EImageRefused
 * naming the file, and CheckLimits refuses pages beyond TImageLimits. TImagePagesHere opens the
 * bytes once with the chosen class and reads pages by index, checking the header before loading
 * and the decoded size after. ReadImageHere and CountImagesHere are one-shot forms of the same
 * path.
 */
#include "imaging/formats/ImageReaderU.h"

#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/formats/PdfGraphicU.h"
#include "imaging/ImagingErrorU.h"

#include <new>

bool TImageLimits::Admit(const TImageHeader& header) const
{
    // A width or height of zero or less is refused as well as one above its maximum.
    return header.Width > 0 && header.Height > 0 && header.Width <= MaxWidth && header.Height <= MaxHeight
        && header.PixelBytes() <= MaxPixelBytes;
}

namespace {

TReadImage ReaderAmong(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job)
{
    // The order of job.Formats decides which class wins when several accept the bytes, and if none
    // does, the file counts as damaged.
    for (const QString& key : job.Formats) {
        if (!formats.IsRegistered(key))
            continue;
        auto reader = formats.CreateForExtension(key);
        if (reader->CanRead(bytes))
            return {key, std::move(reader)};
    }
    throw EImageRefused(EImageRefused::Damaged, job.FileName);
}

// Runs one step of decoding; whatever goes wrong in it is the file's fault.
template <typename TStep>
auto Guarded(const TImageReadJob& job, TStep step)
{
    // An EImageRefused passes unchanged, a lock becomes Locked, other imaging errors become
    // Damaged and a failed allocation becomes TooLarge, while any other exception passes through
    // as it is.
    try {
        return step();
    } catch (const EImageRefused&) {
        throw;
    } catch (const EImageLocked&) {
        throw EImageRefused(EImageRefused::Locked, job.FileName);
    } catch (const EImagingError&) {
        throw EImageRefused(EImageRefused::Damaged, job.FileName);
    } catch (const std::bad_alloc&) {
        throw EImageRefused(EImageRefused::TooLarge, job.FileName);
    }
}

void CheckLimits(const TImageReadJob& job, const TImageHeader& header)
{
    if (!job.Limits.Admit(header))
        throw EImageRefused(EImageRefused::TooLarge, job.FileName);
}

} // namespace

TImagePagesHere::TImagePagesHere(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job,
                                 bool openOnce)
    : m_formats(formats), m_job(job), m_reader(ReaderAmong(formats, bytes, job))
{
    DrawAtJobResolution(*m_reader.Graphic);
    // When openOnce is false, the base TDibGraphic::OpenPages is called directly and the class's
    // own override is skipped.
    m_pages = openOnce ? m_reader.Graphic->OpenPages(bytes) : m_reader.Graphic->TDibGraphic::OpenPages(bytes);
}

TImagePagesHere::~TImagePagesHere() = default;

void TImagePagesHere::DrawAtJobResolution(TDibGraphic& graphic) const
{
    auto* drawn = dynamic_cast<TPdfGraphic*>(&graphic);
    if (drawn && m_job.RenderDotsPerInch > 0)
        drawn->ReadDotsPerInch = m_job.RenderDotsPerInch;
}

TReadImage TImagePagesHere::Read(int index)
{
    // Each page gets a new graphic of the same format key, so pages share no bitmap, and the PDF
    // resolution is applied to it again.
    TReadImage image{m_reader.Format, m_formats.CreateForExtension(m_reader.Format)};
    DrawAtJobResolution(*image.Graphic);
    Guarded(m_job, [&] {
        if (const auto header = m_pages->ReadHeader(index))
            CheckLimits(m_job, *header);
        m_pages->Load(*image.Graphic, index);
        // The 0 is returned only because Guarded passes on the step's value.
        return 0;
    });
    // Formats whose header tells nothing are checked once decoded.
    CheckLimits(m_job, {image.Graphic->Width(), image.Graphic->Height(), image.Graphic->BitsPerPixel()});
    return image;
}

TReadImage ReadImageHere(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job)
{
    return TImagePagesHere(formats, bytes, job, false).Read(job.Index);
}

int CountImagesHere(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job)
{
    const TReadImage reader = ReaderAmong(formats, bytes, job);
    const int count = Guarded(job, [&] { return reader.Graphic->ImageCount(bytes); });
    // A count below 1 is treated as damage rather than as an empty file.
    if (count < 1)
        throw EImageRefused(EImageRefused::Damaged, job.FileName);
    return count;
}
