/*
 * Decides whether a name taken from data may stand unquoted in SQL: it must match a fixed shape
 * and must not be a reserved word or begin with "sqlite_". KelIsPlainIdentifier answers with a
 * bool, while KelCheckIdentifier throws EKelError with a message naming the value and where it was
 * found. Both run the shape test before the word test. The reserved-word set is built once and
 * shared by every call.
 */
#include "db/KelIdentifierU.h"

#include "db/KelErrorsU.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// Reserved words of standard SQL, PostgreSQL and SQLite together, so a name
// that passes is an ordinary identifier on every backend.
const QSet<QString>& reservedWords()
{
    // Built on the first call and kept for the rest of the process; C++ runs the initialisation of
    // a function-local static only once, even with several threads.
    static const QSet<QString> words = [] {
        const char* list[] = {
            "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYSE", "ANALYZE", "AND", "ANY",
            "ARRAY", "AS", "ASC", "ASYMMETRIC", "ATTACH", "AUTHORIZATION", "AUTOINCREMENT", "BEFORE", "BEGIN",
            "BETWEEN", "BINARY", "BOTH", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE", "COLUMN", "COMMIT",
            "CONCURRENTLY", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_CATALOG",
            "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER",
            "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT", "DO", "DROP",
            "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL",
            "FALSE", "FETCH", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL",
            "GENERATED", "GLOB", "GRANT", "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "ILIKE", "IMMEDIATE", "IN",
            "INDEX", "INDEXED", "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL",
            "JOIN", "KEY", "LAST", "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP",
            "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL", "NULLS", "OF",
            "OFFSET", "ON", "ONLY", "OR", "ORDER", "OTHERS", "OUTER", "OVER", "OVERLAPS", "PARTITION", "PLACING",
            "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE", "REFERENCES",
            "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK",
            "ROW", "ROWS", "SAVEPOINT", "SELECT", "SESSION_USER", "SET", "SIMILAR", "SOME", "SYMMETRIC",
            "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO", "TRAILING",
            "TRANSACTION", "TRIGGER", "TRUE", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USER", "USING",
            "VACUUM", "VALUES", "VARIADIC", "VERBOSE", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH",
            "WITHOUT", "ROWID", "OID", "CTID", "XMIN", "XMAX", "CMIN", "CMAX", "TABLEOID"};
        QSet<QString> set;
        for (const char* word : list)
            set.insert(QLatin1String(word));
        return set;
    }();
    return words;
}
} // namespace

bool KelIsReservedWord(const QString& name)
{
    // The set holds upper-case words, so the name is upper-cased first: "select" and "Select" both
    // count as reserved.
    return reservedWords().contains(name.toUpper());
}

namespace {
bool hasPlainShape(const QString& name)
{
    // One letter followed by up to 29 letters, digits or underscores, 1 to 30 characters in all:
    // "a1_b" passes, while "1ab", "_ab" and any 31-character name fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    return plain.match(name).hasMatch();
}

bool isKeptWord(const QString& name)
{
    // The prefix test ignores case, so "SQLITE_seq" is kept for SQLite as well.
    return KelIsReservedWord(name) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}
} // namespace

bool KelIsPlainIdentifier(const QString& name)
{
    return hasPlainShape(name) && !isKeptWord(name);
}

void KelCheckIdentifier(const QString& name, const QString& what)
{
    // The shape is tested first, so a malformed name gets the shape message even when it is also a
    // reserved word.
    if (!hasPlainShape(name))
        throw EKelError(QStringLiteral("الاسم \"%1\" (%2) غير مقبول: يُقبل اسم من 30 حرفاً على الأكثر، "
                                       "من حروف لاتينية وأرقام وشرطة سفلية، يبدأ بحرف")
                            .arg(name, what));
    if (isKeptWord(name))
        throw EKelError(QStringLiteral("الاسم \"%1\" (%2) كلمة محجوزة في SQL").arg(name, what));
}
