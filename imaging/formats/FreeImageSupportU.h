#pragma once
// Helpers over FreeImage: bitmap ownership, conversions to and from QImage.

#include <FreeImage.h>
#include <QByteArray>
#include <QImage>
#include <memory>

// Small helpers over FreeImage shared by the graphic classes, the scanner and
// the transforms.  FreeImage's scan line 0 is the bottom row of the picture.

struct TFreeImageUnload {
    void operator()(FIBITMAP* bitmap) const;
};
using TBitmapPtr = std::unique_ptr<FIBITMAP, TFreeImageUnload>;

// A bitmap over pixel rows (bottom row first) that another object holds, such as
// the decoder's shared area: no copy is made, and `owner` lives until the bitmap
// is unloaded through TBitmapPtr.
TBitmapPtr BitmapOverRows(BYTE* rows, FREE_IMAGE_TYPE type, int width, int height, int pitch, int bitsPerPixel,
                          unsigned redMask, unsigned greenMask, unsigned blueMask, std::shared_ptr<void> owner);

// Installs the message hook and silences libtiff's "unknown tag" noise; safe to call often.
void EnsureFreeImageReady();

// Text of the last message FreeImage reported on this thread (empty when none).
QString TakeFreeImageMessage();

// A 1-bit bitmap in the program's convention: index 0 black, index 1 white.
FIBITMAP* AllocateBlackWhiteBitmap(int width, int height);
void SetBlackWhitePalette(FIBITMAP* bitmap);

// Reads or writes FreeImage data kept in memory.
class TFreeImageMemory {
public:
    TFreeImageMemory();  // empty, for writing
    explicit TFreeImageMemory(const QByteArray& bytes);  // wraps, does not copy
    ~TFreeImageMemory();
    TFreeImageMemory(const TFreeImageMemory&) = delete;
    TFreeImageMemory& operator=(const TFreeImageMemory&) = delete;

    FIMEMORY* Handle() const { return m_memory; }
    QByteArray Bytes() const;  // copy of what was written

private:
    FIMEMORY* m_memory;
};

QImage BitmapToImage(FIBITMAP* bitmap);
TBitmapPtr ImageToBitmap(const QImage& image);

double DotsPerInch(unsigned dotsPerMeter);
unsigned DotsPerMeter(double dotsPerInch);
