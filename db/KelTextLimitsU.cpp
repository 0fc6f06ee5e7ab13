/*
 * Works out the VARCHAR limits that texts are checked against, and does the check. The program's
 * own tables get their limits once, by scanning the PostgreSQL schema step scripts with regular
 * expressions into a map from table to column limits; each view takes the map of the first table
 * it reads from. Any other table is asked of the connected database and cached by dialect and
 * table name. tableLimits chooses between the two sources, columnLimit and checkColumn narrow the
 * result to one column, and check refuses NUL characters and compares a code-point count against
 * the limit.
 */
#include "db/KelTextLimitsU.h"

#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {
using TColumnLimits = QHash<QString, int>; // upper-case column → limit

// Reads the length from a type such as "varchar(40)" or "CHARACTER VARYING (40)", giving 40; any
// other type, or one without a length, gives 0, which the checks treat as no limit.
int varcharLength(const QString& type)
{
    static const QRegularExpression varchar(QStringLiteral("^\\s*(?:CHARACTER VARYING|VARCHAR)\\s*\\((\\d+)\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = varchar.match(type);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString readStep(const QString& resource)
{
    QFile file(resource);
    // An unreadable resource gives an empty script, so that step adds no tables.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text between the bracket at `open` and its partner.
QString bracketed(const QString& text, qsizetype open)
{
    // Depth counting skips nested brackets: for "(a VARCHAR(10), b INT)" depth goes 1, 2, 1, 0 and
    // the text inside the outer pair is returned; with no partner, the rest of the text after the
    // bracket is returned.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return text.mid(open + 1);
}

void readTables(const QString& script, QHash<QString, TColumnLimits>& tables)
{
    static const QRegularExpression table(QStringLiteral("CREATE TABLE \\{\\w+\\}\\.(\\w+)\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("(\\w+)\\s+(VARCHAR\\s*\\(\\d+\\))"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Each CREATE TABLE whose name follows a braced word and a dot starts or extends that table's
    // map; the column pattern is matched only inside the table's brackets, found from the '(' that
    // ends the match.
    for (auto it = table.globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        TColumnLimits& limits = tables[match.captured(1).toUpper()];
        for (auto columns = column.globalMatch(bracketed(script, match.capturedEnd() - 1)); columns.hasNext();) {
            const auto declared = columns.next();
            // Only columns declared as VARCHAR(n) are recorded, under upper-case names, so "title
            // varchar(80)" gives TITLE → 80.
            limits.insert(declared.captured(1).toUpper(), varcharLength(declared.captured(2)));
        }
    }
}

void readViews(const QString& script, QHash<QString, TColumnLimits>& tables)
{
    static const QRegularExpression view(
        QStringLiteral("CREATE VIEW \\{\\w+\\}\\.(\\w+) AS[^;]*?\\bFROM \\{\\w+\\}\\.(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = view.globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        // The lazy match stops at the statement's first FROM, so a view gets a copy of that
        // table's limits, or an empty map when that table has not been read yet.
        tables.insert(match.captured(1).toUpper(), tables.value(match.captured(2).toUpper()));
    }
}

// The server schema's limits, read once from its steps.
const QHash<QString, TColumnLimits>& ownTables()
{
    static const QHash<QString, TColumnLimits> tables = [] {
        QHash<QString, TColumnLimits> read;
        // Steps are read in order and each step's tables are read before its views, so a view can
        // take limits from a table made in the same step or an earlier one.
        for (const TKelSchemaStep& step : TKelSchema::steps(TKelBackend::PostgreSQL)) {
            const QString script = readStep(step.resource);
            readTables(script, read);
            readViews(script, read);
        }
        return read;
    }();
    return tables;
}

TColumnLimits declaredLimits(TKelConnection& connection, const QString& table)
{
    TColumnLimits limits;
    // Each row of the named query holds a column name and its declared type; types without a
    // VARCHAR length are stored as 0.
    QSqlQuery query = connection.run(QStringLiteral("archive.column_types"), {{QStringLiteral("table"), table}});
    while (query.next())
        limits.insert(query.value(0).toString().toUpper(), varcharLength(query.value(1).toString()));
    return limits;
}

// Each low surrogate closes a pair, so subtracting them counts code points: "ab" plus one emoji is
// 4 units and 3 characters.
qsizetype characters(const QString& text)
{
    // The server counts characters, not UTF-16 units.
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}
} // namespace

void KelTextLimits::check(const QString& text, const QString& field, int limit)
{
    // The NUL check runs whatever the limit, so check(text, field) with no limit still refuses a
    // NUL.
    if (text.contains(QChar(u'\0')))
        throw EKelDBError(QStringLiteral("النص في \"%1\" يحوي محرفاً لا يُحفظ (المحرف الصفري)").arg(field));
    // A limit of 0 or below means no length check.
    if (limit > 0 && characters(text) > limit)
        throw EKelDBError(QStringLiteral("النص في \"%1\" أطول من الحد المسموح به (%2 حرفاً على الأكثر)").arg(field).arg(limit));
}

QHash<QString, int> KelTextLimits::tableLimits(TKelConnection& connection, const QString& table)
{
    const QString key = table.toUpper();
    const auto own = ownTables().constFind(key);
    // The program's own tables win on every backend and are never asked of the database.
    if (own != ownTables().constEnd())
        return *own;
    // A template's table keeps its columns once made: asked once per table
    // (a table not found yet is asked again).
    static QHash<QString, TColumnLimits> declared;
    // The dialect name is part of the key, so the same table name on two backends is cached
    // separately.
    const QString cacheKey = connection.dialect().name() + QLatin1Char('|') + key;
    auto known = declared.constFind(cacheKey);
    if (known == declared.constEnd()) {
        const TColumnLimits limits = declaredLimits(connection, table);
        // An empty answer is not cached, so a table that is made later is found on a later call.
        if (limits.isEmpty())
            return {};
        known = declared.insert(cacheKey, limits);
    }
    return *known;
}

int KelTextLimits::columnLimit(TKelConnection& connection, const QString& table, const QString& column)
{
    // A column missing from the map gives 0, so its text is checked for NUL only.
    return tableLimits(connection, table).value(column.toUpper());
}

void KelTextLimits::checkColumn(TKelConnection& connection, const QString& table, const QString& column,
                                const QString& text, const QString& field)
{
    check(text, field.isEmpty() ? column : field, columnLimit(connection, table, column));
}
