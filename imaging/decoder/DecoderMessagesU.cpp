/*
 * Serializes the decoder's requests and replies with QDataStream, and turns a FreeImage bitmap
 * into a layout plus raw rows and back again. On the decoder's side, LayoutOf describes a page,
 * PixelBytes and PlacePages size the shared area, and CopyPixels fills it. On the program's side,
 * BitmapFrom checks a received layout against the limits, FreeImage's pitch and the area's size
 * before it builds a bitmap over the area's rows. Each reading operator takes its fields in the
 * same order as the matching writing one.
 */
#include "imaging/decoder/DecoderMessagesU.h"

#include "imaging/decoder/DecoderChannelU.h"

#include <cstring>

namespace {

// Rows of each page of an answer start on this boundary in the area.
constexpr qint64 PageRowsAlignment = 64;

QDataStream& operator<<(QDataStream& out, const TPageLayout& page)
{
    return out << page.Type << page.Width << page.Height << page.BitsPerPixel << page.RedMask << page.GreenMask
               << page.BlueMask << page.DotsPerMeterX << page.DotsPerMeterY << page.Pitch << page.Palette
               << page.Transparent << page.Transparency;
}

QDataStream& operator>>(QDataStream& in, TPageLayout& page)
{
    return in >> page.Type >> page.Width >> page.Height >> page.BitsPerPixel >> page.RedMask >> page.GreenMask
        >> page.BlueMask >> page.DotsPerMeterX >> page.DotsPerMeterY >> page.Pitch >> page.Palette >> page.Transparent
        >> page.Transparency;
}

QDataStream& operator<<(QDataStream& out, const QList<TPageSlot>& slots)
{
    out << qint32(slots.size());
    for (const TPageSlot& slot : slots)
        out << slot.Status << slot.Offset << slot.Page;
    return out;
}

// The count is checked before anything is made of it: the answer comes from the decoder.
QDataStream& operator>>(QDataStream& in, QList<TPageSlot>& slots)
{
    qint32 count = 0;
    in >> count;
    // A negative count, or one past MaxPagesPerAnswer, marks the stream corrupt, so Decoded fails
    // instead of resizing the list to whatever the decoder wrote.
    if (count < 0 || count > TDecodeRequest::MaxPagesPerAnswer) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    slots.resize(count);
    for (TPageSlot& slot : slots)
        in >> slot.Status >> slot.Offset >> slot.Page;
    return in;
}

} // namespace

QDataStream& operator<<(QDataStream& out, const TDecodeRequest& request)
{
    const TImageReadJob& job = request.Job;
    // The job's integers go out as qint32 whatever their C++ type, so both processes agree on
    // their width.
    return out << request.Operation << job.Formats << qint32(job.Index) << qint32(job.Limits.MaxWidth)
               << qint32(job.Limits.MaxHeight) << job.Limits.MaxPixelBytes << job.FileName
               << qint32(job.RenderDotsPerInch) << request.PageCount;
}

QDataStream& operator>>(QDataStream& in, TDecodeRequest& request)
{
    TImageReadJob& job = request.Job;
    // These are read into qint32 locals and assigned afterwards, mirroring the casts on the
    // writing side.
    qint32 index = 0, maxWidth = 0, maxHeight = 0, dotsPerInch = 0;
    in >> request.Operation >> job.Formats >> index >> maxWidth >> maxHeight >> job.Limits.MaxPixelBytes >> job.FileName
        >> dotsPerInch >> request.PageCount;
    job.RenderDotsPerInch = dotsPerInch;
    job.Index = index;
    job.Limits.MaxWidth = maxWidth;
    job.Limits.MaxHeight = maxHeight;
    return in;
}

QDataStream& operator<<(QDataStream& out, const TDecodeReply& reply)
{
    return out << reply.Status << reply.Count << reply.Format << reply.Page << reply.Pages;
}

QDataStream& operator>>(QDataStream& in, TDecodeReply& reply)
{
    return in >> reply.Status >> reply.Count >> reply.Format >> reply.Page >> reply.Pages;
}

TPageLayout LayoutOf(FIBITMAP* bitmap)
{
    TPageLayout page;
    page.Type = FreeImage_GetImageType(bitmap);
    page.Width = qint32(FreeImage_GetWidth(bitmap));
    page.Height = qint32(FreeImage_GetHeight(bitmap));
    page.BitsPerPixel = qint32(FreeImage_GetBPP(bitmap));
    page.RedMask = FreeImage_GetRedMask(bitmap);
    page.GreenMask = FreeImage_GetGreenMask(bitmap);
    page.BlueMask = FreeImage_GetBlueMask(bitmap);
    page.DotsPerMeterX = FreeImage_GetDotsPerMeterX(bitmap);
    page.DotsPerMeterY = FreeImage_GetDotsPerMeterY(bitmap);
    page.Pitch = FreeImage_GetPitch(bitmap);
    if (const RGBQUAD* palette = FreeImage_GetPalette(bitmap))
        page.Palette = QByteArray(reinterpret_cast<const char*>(palette), qsizetype(FreeImage_GetColorsUsed(bitmap) * sizeof(RGBQUAD)));
    page.Transparent = FreeImage_IsTransparent(bitmap);
    if (const BYTE* table = FreeImage_GetTransparencyTable(bitmap))
        page.Transparency = QByteArray(reinterpret_cast<const char*>(table), qsizetype(FreeImage_GetTransparencyCount(bitmap)));
    return page;
}

qint64 PixelBytes(const TPageLayout& layout)
{
    // Rows are padded, so the area is pitch times height: a 3-pixel, 24-bit page has a pitch of
    // 12, and 10 rows take 120 bytes.
    return layout.Pitch * layout.Height;
}

void CopyPixels(FIBITMAP* bitmap, char* area)
{
    const qint64 pitch = FreeImage_GetPitch(bitmap);
    const int height = int(FreeImage_GetHeight(bitmap));
    for (int row = 0; row < height; ++row)
        std::memcpy(area + row * pitch, FreeImage_GetScanLine(bitmap, row), size_t(pitch));
}

qint64 PlacePages(QList<TPageSlot>& slots)
{
    qint64 size = 0;
    for (TPageSlot& slot : slots) {
        slot.Offset = size;
        // Each page's size is rounded up to a multiple of 64 so the next page starts aligned:
        // pages of 120 and 100 bytes get offsets 0 and 128 and a total of 256, and a refused page
        // keeps a zero pitch and takes no room.
        size += (PixelBytes(slot.Page) + PageRowsAlignment - 1) / PageRowsAlignment * PageRowsAlignment;
    }
    return size;
}

TBitmapPtr BitmapFrom(const TPageLayout& layout, std::shared_ptr<TSharedArea> pixels, const TImageLimits& limits,
                      qint64 offset)
{
    if (!limits.Admit({layout.Width, layout.Height, layout.BitsPerPixel}))
        return nullptr;
    // FreeImage's own pitch (rows padded to 32 bits): rows of any other length were not made by it.
    if (layout.Pitch != (qint64(layout.Width) * layout.BitsPerPixel + 31) / 32 * 4)
        return nullptr;
    // The offset is compared with the size first, which keeps Size() - offset from going negative;
    // the offset must also be a multiple of 64, as PlacePages makes it.
    if (offset < 0 || offset % PageRowsAlignment != 0 || offset > pixels->Size()
        || PixelBytes(layout) > pixels->Size() - offset)
        return nullptr;
    BYTE* rows = reinterpret_cast<BYTE*>(pixels->Data() + offset);
    TBitmapPtr bitmap = BitmapOverRows(rows, FREE_IMAGE_TYPE(layout.Type), layout.Width, layout.Height, int(layout.Pitch),
                                       layout.BitsPerPixel, layout.RedMask, layout.GreenMask, layout.BlueMask,
                                       std::move(pixels));
    if (!bitmap)
        return nullptr;
    if (RGBQUAD* palette = FreeImage_GetPalette(bitmap.get())) {
        // No more than the bitmap's own palette room is copied, however long the received palette
        // is, and a shorter palette fills only the start.
        const qsizetype room = qsizetype(FreeImage_GetColorsUsed(bitmap.get()) * sizeof(RGBQUAD));
        std::memcpy(palette, layout.Palette.constData(), size_t(std::min(room, layout.Palette.size())));
    }
    // A table of at most 256 entries, one for each possible 8-bit palette index, is set; a longer
    // one is dropped.
    if (!layout.Transparency.isEmpty() && layout.Transparency.size() <= 256)
        FreeImage_SetTransparencyTable(bitmap.get(), reinterpret_cast<BYTE*>(const_cast<char*>(layout.Transparency.constData())),
                                       int(layout.Transparency.size()));
    FreeImage_SetTransparent(bitmap.get(), layout.Transparent);
    FreeImage_SetDotsPerMeterX(bitmap.get(), layout.DotsPerMeterX);
    FreeImage_SetDotsPerMeterY(bitmap.get(), layout.DotsPerMeterY);
    return bitmap;
}
