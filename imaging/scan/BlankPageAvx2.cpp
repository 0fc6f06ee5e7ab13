// The blank-page counting loop on 32 byte lanes; this unit alone is built for
// AVX2 and runs only where the processor has it.
#include "imaging/scan/BlankPageLanes.h"

#include <immintrin.h>

namespace {
struct TAvx2Lanes {
    using Vector = __m256i;
    static Vector Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Vector Splat(unsigned char b) { return _mm256_set1_epi8(char(b)); }
    static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    // Each nibble's bit count looked up in a table of sixteen.
    static Vector BitsPerByte(Vector v)
    {
        const Vector table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                              0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
        const Vector nibble = Splat(0x0F);
        const Vector low = _mm256_shuffle_epi8(table, And(v, nibble));
        const Vector high = _mm256_shuffle_epi8(table, And(_mm256_srli_epi16(v, 4), nibble));
        return Add(low, high);
    }
    static std::uint64_t SumOfBytes(Vector v)
    {
        const Vector sums = _mm256_sad_epu8(v, Splat(0));
        return std::uint64_t(_mm256_extract_epi64(sums, 0)) + std::uint64_t(_mm256_extract_epi64(sums, 1)) +
               std::uint64_t(_mm256_extract_epi64(sums, 2)) + std::uint64_t(_mm256_extract_epi64(sums, 3));
    }
    static Vector LastLanes(int count) { return Load(LaneWindow + count); }
};
} // namespace

void KelCountLanesAvx2(const unsigned char* first, int bytes, int height, std::ptrdiff_t stride, TLaneCounts& totals)
{
    CountLanes<TAvx2Lanes>(first, bytes, height, stride, totals);
}
