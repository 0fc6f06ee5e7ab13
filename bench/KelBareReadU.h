#pragma once
// The limit of reading a query into memory: a loop straight over the driver
// library (sqlite3's C API; libpq in single-row mode, as the dataset reads)
// keeping every value, integers as numbers and everything else as the bytes
// the database gives, in one growing buffer.  Benchmarks race the program's
// readers against it.
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class TKelConnection;

// Values row after row in blocks of 64 KB, each value a kind byte, then an
// integer's 8 bytes or a length and the bytes.  Small blocks come from the heap
// the program already holds, as the dataset's rows do, rather than from fresh
// pages the system must map for one large buffer that keeps growing.
class TKelBareRows {
public:
    enum Kind : char { Null, Integer, Bytes };
    int columns = 0;
    qsizetype rows = 0;

    void addNull() { append(Null, nullptr, 0); }
    void addInteger(std::int64_t value) { append(Integer, &value, sizeof value); }
    void addBytes(const char* bytes, std::uint32_t size);
    // The first value of the first row when it is an integer (a key), else 0.
    std::int64_t firstInteger() const;

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    void append(Kind kind, const void* data, std::size_t size);
    char* reserve(std::size_t size);
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = BlockSize;
};

// Runs `text` (":name" placeholders, bound from `params`; integers or text)
// on the connection's own driver handle.  Throws EKelDBError.
TKelBareRows KelBareRead(TKelConnection& connection, const QString& text, const QVariantMap& params = {});
