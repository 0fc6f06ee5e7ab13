/*
 * Splits a script into statements in one pass. Characters are copied into the current statement,
 * which ends at a semicolon unless that semicolon sits in a comment, a quoted string, a
 * dollar-quoted body or an unfinished trigger. finish trims each statement and drops empty ones,
 * so runs of blank text between semicolons vanish.
 */
#include "db/KelSqlScriptU.h"

#include <QRegularExpression>

namespace {
bool isTrigger(const QString& statement)
{
    static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return trigger.match(statement).hasMatch();
}

bool endsWithEndKeyword(const QString& text)
{
    static const QRegularExpression end(QStringLiteral("\\bEND\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return end.match(text).hasMatch();
}

// Length of a dollar-quote tag ("$$" or "$name$") starting at i, or 0.
qsizetype dollarTagLength(const QString& s, qsizetype i)
{
    if (s.at(i) != QLatin1Char('$'))
        return 0;
    // Tag characters are letters, digits and underscore; e.g. at `$body$ x` the length is 6, while
    // at `$1 ` it is 0 because no closing $ follows.
    qsizetype j = i + 1;
    while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
        ++j;
    return j < s.size() && s.at(j) == QLatin1Char('$') ? j - i + 1 : 0;
}
} // namespace

QStringList KelSqlScript::split(const QString& script)
{
    QStringList statements;
    QString current;
    auto finish = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        // Line comments are dropped but leave a newline, so the words on either side do not run
        // together.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = script.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment swallows the rest of the script.
            i = close < 0 ? n : close + 1;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is copied whole with its closing quote, so semicolons inside it do not
            // split; a doubled quote closes and reopens the quote, which copies the same text.
            qsizetype j = i + 1;
            while (j < n && script.at(j) != c)
                ++j;
            current += script.mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (const qsizetype tagLength = dollarTagLength(script, i)) {
            const QString tag = script.mid(i, tagLength);
            const qsizetype close = script.indexOf(tag, i + tagLength);
            const qsizetype end = close < 0 ? n : close + tagLength;
            current += script.mid(i, end - i);
            // i lands on the last character of the closing tag, and the loop's ++i steps past it.
            i = end - 1;
            continue;
        }
        // Inside a trigger the body's semicolons are kept until the text so far ends with END,
        // e.g. `CREATE TRIGGER t ... BEGIN UPDATE x; END;` splits only at the last one; the
        // splitting semicolon itself is never kept.
        if (c == QLatin1Char(';') && (!isTrigger(current) || endsWithEndKeyword(current))) {
            finish();
            continue;
        }
        current += c;
    }
    // Any text after the last semicolon becomes a statement of its own.
    finish();
    return statements;
}
