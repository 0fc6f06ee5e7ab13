#include "db/KelReaderValuesU.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <limits>

QVariant KelRowParameter(const QVariantMap& params, QString name)
{
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    for (auto it = params.begin(); it != params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

bool KelHasShape(const char* text, std::size_t size, std::string_view shape)
{
    if (size < shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return false;
    return true;
}

namespace {
int digits(const char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Milliseconds of a fraction of a second: PostgreSQL drops trailing zeros (".25").
int fractionMSecs(const char* text, std::size_t size)
{
    int msecs = 0;
    int scale = 100;
    for (std::size_t i = 0; i < size && scale > 0 && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
        msecs += (text[i] - '0') * scale;
    return msecs;
}

// "yyyy-mm-dd" with an optional " hh:mm:ss[.fff...]" or "Thh:mm:ss".
bool parseIsoDate(const char* text, std::size_t size, QDate* date, QTime* time)
{
    if (!KelHasShape(text, size, KelDateShape))
        return false;
    *date = QDate(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    *time = QTime(0, 0);
    if (size >= 19 && (text[10] == ' ' || text[10] == 'T'))
        *time = QTime(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2),
                      size > 20 && text[19] == '.' ? fractionMSecs(text + 20, size - 20) : 0);
    return date->isValid() && time->isValid();
}

// Local date-times as milliseconds since the epoch, worked out from their
// fields.  The zone's recorded offsets are read once per process as stretches
// between its changes, so a value costs a binary search instead of mktime's
// system calls.  A local time that a change skips or repeats takes the offset
// of the stretch that begins at or before it.  After the last recorded change
// of a zone that still moves its clocks (2037 in today's data), the zone's
// rules decide each value.
class TKelLocalZone {
public:
    static const TKelLocalZone& system()
    {
        static const TKelLocalZone zone(QTimeZone::systemTimeZone());
        return zone;
    }

    std::int64_t toEpochMSecs(const QDate& date, const QTime& time) const
    {
        const std::int64_t local = (date.toJulianDay() - EpochJulianDay) * MSecsPerDay + time.msecsSinceStartOfDay();
        if (local >= m_rulesFrom)
            return QDateTime(date, time, m_zone).toMSecsSinceEpoch();
        auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), local,
                                      [](std::int64_t value, const Stretch& stretch) { return value < stretch.localStart; });
        return local - std::prev(after)->offset;
    }

private:
    struct Stretch {
        std::int64_t localStart; // local milliseconds since the epoch where the offset begins
        std::int64_t offset;     // milliseconds ahead of UTC
    };
    static constexpr std::int64_t EpochJulianDay = 2440588;
    static constexpr std::int64_t MSecsPerDay = 86400000;

    explicit TKelLocalZone(const QTimeZone& zone) : m_zone(zone)
    {
        const QDateTime from(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime to(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
        m_stretches.push_back({std::numeric_limits<std::int64_t>::min(), zone.offsetFromUtc(from) * 1000LL});
        for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
            const std::int64_t offset = change.offsetFromUtc * 1000LL;
            m_stretches.push_back({change.atUtc.toMSecsSinceEpoch() + offset, offset});
        }
        // Changes hours apart may begin out of order in local time; the search needs them ordered.
        std::stable_sort(m_stretches.begin(), m_stretches.end(),
                         [](const Stretch& a, const Stretch& b) { return a.localStart < b.localStart; });
        if (zone.hasDaylightTime() && m_stretches.size() > 1)
            m_rulesFrom = m_stretches.back().localStart;
    }

    QTimeZone m_zone;
    std::vector<Stretch> m_stretches;
    std::int64_t m_rulesFrom = std::numeric_limits<std::int64_t>::max();
};

} // namespace

void KelSetTemporal(TKelCell& cell, TKelFieldKind kind, const char* text, std::size_t size)
{
    QDate date;
    QTime time;
    if (!parseIsoDate(text, size, &date, &time))
        return; // not a date: shown empty rather than wrong
    cell.null = false;
    cell.number = kind == TKelFieldKind::Date ? date.toJulianDay() : TKelLocalZone::system().toEpochMSecs(date, time);
}
