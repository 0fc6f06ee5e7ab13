#pragma once
// The decoder process's requests and replies, as they travel.

#include "imaging/formats/FreeImageSupportU.h"
#include "imaging/formats/ImageReaderU.h"

#include <QDataStream>
#include <QIODevice>

// What the program asks its decoder process and what it answers.  The file's
// bytes travel in a shared area beside the request, the page's pixels in one
// beside the reply.

struct TDecodeRequest {
    // CheckImages decodes every page and hands back only the count.  ReadPages reads
    // up to PageCount pages from Job.Index on, as many as fit in one answer.
    enum TOperation : qint32 { CountImages = 0, ReadImage = 1, CheckImages = 2, ReadPages = 3 };
    qint32 Operation = ReadImage;
    TImageReadJob Job;
    qint32 PageCount = 1;

    static constexpr qint32 MaxPagesPerAnswer = 64;
    // ReadPages stops adding pages to an answer once their pixels reach this.
    static constexpr qint64 MaxAnswerBytes = qint64(64) << 20;
};

// A decoded page as FreeImage holds it: the pixel rows (bottom row first) are
// Pitch * Height bytes in the shared area.
struct TPageLayout {
    qint32 Type = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 BitsPerPixel = 0;
    quint32 RedMask = 0, GreenMask = 0, BlueMask = 0;
    quint32 DotsPerMeterX = 0, DotsPerMeterY = 0;
    qint64 Pitch = 0;
    QByteArray Palette;  // RGBQUADs
    bool Transparent = false;
    QByteArray Transparency;
};

// One page of a ReadPages answer: its rows start at Offset in the answer's area.
struct TPageSlot {
    qint32 Status = 0; // 0 when read, else an EImageRefused reason
    qint64 Offset = 0;
    TPageLayout Page;
};

struct TDecodeReply {
    qint32 Status = 0;  // 0 when done, else an EImageRefused reason
    qint32 Count = 0;
    QString Format;
    TPageLayout Page;
    QList<TPageSlot> Pages; // ReadPages: the pages answered, in order from the first asked
};

QDataStream& operator<<(QDataStream& out, const TDecodeRequest& request);
QDataStream& operator>>(QDataStream& in, TDecodeRequest& request);
QDataStream& operator<<(QDataStream& out, const TDecodeReply& reply);
QDataStream& operator>>(QDataStream& in, TDecodeReply& reply);

template <typename TMessage>
QByteArray Encoded(const TMessage& message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << message;
    return bytes;
}

// False when the bytes are not a whole message.
template <typename TMessage>
bool Decoded(const QByteArray& bytes, TMessage& message)
{
    QDataStream in(bytes);
    in >> message;
    return in.status() == QDataStream::Ok && in.atEnd();
}

class TSharedArea;

// The decoder's side: the page's layout; its pixel rows fill an area of PixelBytes(layout).
TPageLayout LayoutOf(FIBITMAP* bitmap);
qint64 PixelBytes(const TPageLayout& layout);
void CopyPixels(FIBITMAP* bitmap, char* area);
// Where each page's rows start in one area holding them all, and the area's size
// (pages without rows take none).
qint64 PlacePages(QList<TPageSlot>& slots);

// The program's side: the bitmap the decoder described, or null when the description
// does not hold together (another format than FreeImage would make, sizes past the
// limits, an area too small) — the program trusts nothing the decoder says.
// The bitmap's rows stay in the area (from `offset` on), which lives as long as the bitmap.
TBitmapPtr BitmapFrom(const TPageLayout& layout, std::shared_ptr<TSharedArea> pixels, const TImageLimits& limits,
                      qint64 offset = 0);
