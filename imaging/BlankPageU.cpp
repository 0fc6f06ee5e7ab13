#include "imaging/BlankPageU.h"

#include "imaging/DibGraphicU.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 Low7 = 0x7F7F7F7F7F7F7F7FULL;

// Adds up the eight byte lanes of a word (each lane at most 255).
quint64 SumOfBytes(quint64 lanes)
{
    const quint64 pairs = (lanes & 0x00FF00FF00FF00FFULL) + ((lanes >> 8) & 0x00FF00FF00FF00FFULL);
    return (pairs * 0x0001000100010001ULL) >> 48;
}

// Per byte lane: the number of one bits (0..8).
quint64 LaneBits(quint64 word)
{
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    return (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
}

// Per byte lane: 1 where the byte is 0.
quint64 LaneZero(quint64 word)
{
    const quint64 nonZeroHigh = ((word & Low7) + Low7) | word;
    return (~nonZeroHigh & ~Low7) >> 7;
}

struct TRowCounts {
    quint64 Zero = 0;  // bytes equal to 0
    quint64 One = 0;   // bytes equal to 1
    quint64 Bits = 0;  // bits equal to 1
};

// Lane counters hold at most 255, so whole words are summed in blocks of 31.
constexpr int WordsPerBlock = 31;

void CountRow(const uchar* row, int bytes, TRowCounts& counts)
{
    int i = 0;
    while (i + 8 <= bytes) {
        quint64 zero = 0, one = 0, bits = 0;
        for (int word = 0; word < WordsPerBlock && i + 8 <= bytes; ++word, i += 8) {
            quint64 value;
            std::memcpy(&value, row + i, sizeof value);
            zero += LaneZero(value);
            one += LaneZero(value ^ Ones);
            bits += LaneBits(value);
        }
        counts.Zero += SumOfBytes(zero);
        counts.One += SumOfBytes(one);
        counts.Bits += SumOfBytes(bits);
    }
    for (; i < bytes; ++i) {
        const uchar value = row[i];
        counts.Zero += value == 0;
        counts.One += value == 1;
        counts.Bits += SumOfBytes(LaneBits(value));
    }
}

} // namespace

TPageStatistics ComputePageStatistics(const uchar* firstRow, int width, int height, qsizetype stride)
{
    const int bytesPerRow = std::max(0, width) / 8;
    TRowCounts counts;
    for (int y = 0; y < height; ++y)
        CountRow(firstRow + y * stride, bytesPerRow, counts);

    const quint64 examinedBits = quint64(bytesPerRow) * 8 * quint64(std::max(0, height));
    TPageStatistics s;
    s.A0 = quint32(counts.Zero + (examinedBits - counts.Bits));
    s.A1 = quint32(counts.One);
    s.B0 = quint32(counts.Zero);
    s.B1 = quint32(counts.One + counts.Bits);
    s.Peak = std::max({quint32(0), s.A0, s.A1, s.B0, s.B1});
    return s;
}

TPageStatistics ComputePageStatistics(const TDibGraphic& page)
{
    if (page.BitsPerPixel() != 1)
        return {};
    FIBITMAP* bitmap = page.Bitmap();
    return ComputePageStatistics(FreeImage_GetBits(bitmap), page.Width(), page.Height(), FreeImage_GetPitch(bitmap));
}

bool IsBlankPage(const TPageStatistics& s)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return s.Peak == s.B1 && s.B1 != 0 && std::nearbyint(1000.0 * s.B0 / s.B1) == 0;
}
