#pragma once
// The counting loop of the blank-page statistics, written once over a set of
// byte lanes (SSE2: 16, AVX2: 32) and instantiated per instruction set, each
// in a unit compiled for it.  Internal to BlankPageU; includes nothing that
// defines shared inline code, so a unit built for AVX2 lends none of its code
// to the others.
#include <cstddef>
#include <cstdint>

// Totals of a page; made with {} (no member initialisers, so no shared
// constructor is emitted by the units built for a wider instruction set).
struct TLaneCounts {
    std::uint64_t Zero; // bytes equal to 0
    std::uint64_t One;  // bytes equal to 1
    std::uint64_t Bits; // bits equal to 1
};

namespace {

// Byte-lane counters, added up into `totals` before any lane can pass 255:
// a vector adds at most 8 bits per lane, so 31 vectors fit.
template <class Lanes> class TLaneSums {
public:
    using Vector = typename Lanes::Vector;

    explicit TLaneSums(TLaneCounts& totals) : m_totals(totals) { clear(); }
    ~TLaneSums() { flush(); }

    void add(Vector v)
    {
        // A lane that compares equal is all ones (-1): subtracting counts it.
        m_zero = Lanes::Sub(m_zero, Lanes::Equal(v, Lanes::Splat(0)));
        m_one = Lanes::Sub(m_one, Lanes::Equal(v, Lanes::Splat(1)));
        m_bits = Lanes::Add(m_bits, Lanes::BitsPerByte(v));
        if (++m_vectors == MaxVectors)
            flush();
    }

    // Only the lanes set in `keep` count.
    void addMasked(Vector v, Vector keep)
    {
        m_zero = Lanes::Sub(m_zero, Lanes::And(Lanes::Equal(v, Lanes::Splat(0)), keep));
        m_one = Lanes::Sub(m_one, Lanes::And(Lanes::Equal(v, Lanes::Splat(1)), keep));
        m_bits = Lanes::Add(m_bits, Lanes::BitsPerByte(Lanes::And(v, keep)));
        if (++m_vectors == MaxVectors)
            flush();
    }

private:
    static constexpr int MaxVectors = 31;

    void clear()
    {
        m_zero = m_one = m_bits = Lanes::Splat(0);
        m_vectors = 0;
    }

    void flush()
    {
        m_totals.Zero += Lanes::SumOfBytes(m_zero);
        m_totals.One += Lanes::SumOfBytes(m_one);
        m_totals.Bits += Lanes::SumOfBytes(m_bits);
        clear();
    }

    TLaneCounts& m_totals;
    Vector m_zero, m_one, m_bits;
    int m_vectors = 0;
};

// Counts the first `bytes` bytes of `height` rows, `stride` bytes apart.
// Rows at least one vector wide are read in whole vectors; a row's last part
// is read as the vector that ends with the row, its already counted lanes
// masked off, so nothing past the row is read.  Narrower rows go byte by byte.
template <class Lanes>
void CountLanes(const unsigned char* first, int bytes, int height, std::ptrdiff_t stride, TLaneCounts& totals)
{
    constexpr int Width = int(sizeof(typename Lanes::Vector));
    if (bytes < Width) {
        for (int y = 0; y < height; ++y)
            for (const unsigned char* p = first + y * stride; p < first + y * stride + bytes; ++p) {
                totals.Zero += *p == 0;
                totals.One += *p == 1;
                totals.Bits += unsigned(__builtin_popcount(*p));
            }
        return;
    }
    const int whole = bytes / Width;
    const int rest = bytes % Width;
    const typename Lanes::Vector lastLanes = Lanes::LastLanes(rest);
    TLaneSums<Lanes> sums(totals);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = first + y * stride;
        for (int i = 0; i < whole; ++i)
            sums.add(Lanes::Load(row + i * Width));
        if (rest)
            sums.addMasked(Lanes::Load(row + bytes - Width), lastLanes);
    }
}

// 0x00 then 0xFF bytes: a window into it keeps a vector's last lanes only.
alignas(64) constexpr unsigned char LaneWindow[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

} // namespace

// The instruction sets' instances, one per unit.
void KelCountLanesSse2(const unsigned char* first, int bytes, int height, std::ptrdiff_t stride, TLaneCounts& totals);
void KelCountLanesAvx2(const unsigned char* first, int bytes, int height, std::ptrdiff_t stride, TLaneCounts& totals);
