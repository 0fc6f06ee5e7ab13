/*
 * Computes the blank-page counters of a 1-bit page and applies the blank test. The counting loop
 * is shared code instantiated here for SSE2 and elsewhere for AVX2. The wider instance is chosen
 * on first use and reused after that. The raw totals of zero bytes, one bytes and set bits are
 * then combined into the four counters and their peak.
 */
#include "imaging/scan/BlankPageU.h"

#include "imaging/scan/BlankPageLanes.h"
#include "imaging/formats/DibGraphicU.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace {
// SSE2 is part of every x86-64 processor: the loop's floor.
struct TSse2Lanes {
    using Vector = __m128i;
    static Vector Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vector Splat(unsigned char b) { return _mm_set1_epi8(char(b)); }
    static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector Add(Vector a, Vector b) { return _mm_add_epi8(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    // Bits counted in pairs, then nibbles, then bytes (no byte shuffle in SSE2).
    static Vector BitsPerByte(Vector v)
    {
        // This is a per-byte bit count. 0xFF becomes 0xAA (2 per pair), then 0x44 (4 per nibble),
        // then 8. The 16-bit shifts carry bits between neighbouring bytes, and the masks remove
        // them.
        v = Sub(v, And(_mm_srli_epi16(v, 1), Splat(0x55)));
        v = Add(And(v, Splat(0x33)), And(_mm_srli_epi16(v, 2), Splat(0x33)));
        return And(Add(v, _mm_srli_epi16(v, 4)), Splat(0x0F));
    }
    static std::uint64_t SumOfBytes(Vector v)
    {
        // Summing absolute differences against zero adds each group of eight bytes into one 64-bit
        // half.
        const Vector sums = _mm_sad_epu8(v, Splat(0));
        return std::uint64_t(_mm_cvtsi128_si64(sums)) + std::uint64_t(_mm_cvtsi128_si64(_mm_srli_si128(sums, 8)));
    }
    // This loads a 16-byte window that ends `count` bytes into the 0xFF half. For count 3 it holds
    // 13 zero lanes, then 3 all-ones lanes, which match the row's uncounted tail.
    static Vector LastLanes(int count) { return Load(LaneWindow + 16 + count); }
};

using TCountLanes = void (*)(const unsigned char*, int, int, std::ptrdiff_t, TLaneCounts&);

// The widest loop this processor runs, chosen once.
TCountLanes FastestCountLanes()
{
    // A function-local static is initialised once, even with several threads calling at the same
    // time.
    static const TCountLanes chosen = __builtin_cpu_supports("avx2") ? KelCountLanesAvx2 : KelCountLanesSse2;
    return chosen;
}
} // namespace

void KelCountLanesSse2(const unsigned char* first, int bytes, int height, std::ptrdiff_t stride, TLaneCounts& totals)
{
    CountLanes<TSse2Lanes>(first, bytes, height, stride, totals);
}

TPageStatistics ComputePageStatistics(const uchar* firstRow, int width, int height, qsizetype stride)
{
    // Only whole bytes count: a width of 1700 gives 212 bytes and leaves the last 4 pixels out. A
    // negative size acts as 0.
    const int bytesPerRow = std::max(0, width) / 8;
    TLaneCounts counts{};
    FastestCountLanes()(firstRow, bytesPerRow, std::max(0, height), stride, counts);

    const quint64 examinedBits = quint64(bytesPerRow) * 8 * quint64(std::max(0, height));
    TPageStatistics s;
    // The zero bits are the examined bits that are not set.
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

// The peak must be B1, and the rounding lets a few zero bytes through. B0 = 1 with B1 = 2000 gives
// 0.5, which rounds to 0 (blank); B0 = 3 gives 1.5, which rounds to 2. Pages other than 1-bit have
// B1 = 0 and are never blank.
bool IsBlankPage(const TPageStatistics& s)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return s.Peak == s.B1 && s.B1 != 0 && std::nearbyint(1000.0 * s.B0 / s.B1) == 0;
}
