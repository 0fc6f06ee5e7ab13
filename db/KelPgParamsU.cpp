/*
 * Prepares statements and values for libpq. Named or "?" placeholders are rewritten to "$n" while
 * quoted runs are copied unchanged. TKelPgParams keeps each value's bytes alongside the pointer,
 * length and format arrays that PQsendQueryParams reads. The helpers drain a connection's leftover
 * results and pick the server's message out of a failed result.
 */
#include "db/KelPgParamsU.h"

#include <QDate>
#include <QDateTime>

#include <libpq-fe.h>

QString KelPgErrorText(const PGresult* result, PGconn* connection)
{
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    // Uses the primary message field when the result carries one, otherwise the connection's last
    // error, trimmed of surrounding whitespace.
    return QString::fromUtf8(primary ? primary : PQerrorMessage(connection)).trimmed();
}

void KelPgFinishPending(PGconn* connection)
{
    // PQgetResult returns null once nothing is pending, so every remaining result is read and
    // freed until then.
    while (PGresult* leftover = PQgetResult(connection))
        PQclear(leftover);
}

void TKelPgParams::add(const QVariant& value)
{
    storage.emplace_back();
    QByteArray& bytes = storage.back();
    // Format 0 is text and 1 is binary; only byte arrays are sent as binary.
    int format = 0;
    if (!value.isNull()) {
        switch (value.typeId()) {
        case QMetaType::QByteArray:
            bytes = value.toByteArray();
            format = 1;
            break;
        case QMetaType::QDate:
            bytes = value.toDate().toString(Qt::ISODate).toUtf8();
            break;
        case QMetaType::QDateTime:
            // Milliseconds are included and no zone offset is written.
            bytes = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8();
            break;
        case QMetaType::Bool:
            bytes = value.toBool() ? "t" : "f";
            break;
        default:
            bytes = value.toString().toUtf8();
        }
    }
    formats.push_back(format);
    lengths.push_back(int(bytes.size()));
    // A null value goes as a null pointer, which libpq sends as SQL NULL; its storage entry stays
    // empty so all four vectors keep the same indexes.
    values.push_back(value.isNull() ? nullptr : bytes.constData());
    // Earlier entries may have moved with the vector: point at their bytes again.
    for (size_t i = 0; i < storage.size(); ++i)
        if (values[i])
            values[i] = storage[i].constData();
}

namespace {
// Copies a quoted run starting at i into out; returns the index of its last character.
qsizetype copyQuoted(const QString& text, qsizetype i, QString& out)
{
    const QChar quote = text.at(i);
    // An unclosed quote runs to the end of the text. A doubled quote, as in 'it''s', closes one
    // run and opens the next, so both halves are copied and nothing inside them is rewritten.
    const qsizetype close = text.indexOf(quote, i + 1);
    const qsizetype end = close < 0 ? text.size() : close + 1;
    out += text.mid(i, end - i);
    return end - 1;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}
} // namespace

QString KelPgText::numberNamed(const QString& text, QStringList& names)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (isQuote(c)) {
            i = copyQuoted(text, i, out);
        } else if (c == QLatin1Char(':') && i + 1 < n && text.at(i + 1) == QLatin1Char(':')) {
            out += QLatin1String("::");
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && (text.at(i + 1).isLetter() || text.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            qsizetype index = -1;
            for (qsizetype k = 0; k < names.size() && index < 0; ++k)
                if (names.at(k).compare(name, Qt::CaseInsensitive) == 0)
                    index = k;
            if (index < 0) {
                names << name;
                index = names.size() - 1;
            }
            out += QLatin1Char('$') + QString::number(index + 1);
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

QString KelPgText::numberPositional(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    int number = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isQuote(c))
            i = copyQuoted(text, i, out);
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('$') + QString::number(++number);
        else
            out += c;
    }
    return out;
}
