/*
 * Keeps the program's settings as "key=value" lines in `Text`, which the constructor fills with
 * defaults. `lineOf` finds a line by the text before its first '=' without regard to case.
 * `value`, `setValue` and the integer pair all locate their line through `lineOf`, so a lookup
 * scans `Text` afresh on every call.
 */
#include "core/KelAppDataU.h"

TKelAppData::TKelAppData()
{
    Text = {
        QStringLiteral("DbUserName="),
        QStringLiteral("DBPasswd="),
        QStringLiteral("mgruser=Vymanager"),
        QStringLiteral("ProgID="),
        QStringLiteral("ProgName="),
        QStringLiteral("ExpUsers= Full=y "),
        QStringLiteral("ExpPrefix=Kel_"),
        QStringLiteral("ProgDefaultUser=المدير"),
        QStringLiteral("RegRoot="),
        QStringLiteral("StartYY=2008"),
        QStringLiteral("DatYY="),
        QStringLiteral("VersionMajor=1"),
        QStringLiteral("VersionMinor=1"),
        QStringLiteral("VersionBuild=1"),
        QStringLiteral("KrRights=جميع الحقوق محفوظة لشركة كِل للبرمجيات"),
    };
}

// The name is the text before the first '=', or the whole line when there is none. The first match
// wins, so a later duplicate of a key is never read or written. Returns -1 when no line matches.
qsizetype TKelAppData::lineOf(const QString& key) const
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QString& line = Text.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Everything after the first '=' comes back untrimmed: "ExpUsers= Full=y " yields " Full=y ". A
// line with no '=' yields an empty string.
QString TKelAppData::value(const QString& key) const
{
    const qsizetype i = lineOf(key);
    if (i < 0)
        return QString();
    const QString& line = Text.at(i);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void TKelAppData::setValue(const QString& key, const QString& value)
{
    const qsizetype i = lineOf(key);
    if (i < 0) {
        Text.append(key + QLatin1Char('=') + value);
        return;
    }
    // The line keeps its own spelling of the key.
    const QString& line = Text.at(i);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line that had no '=' gains one here.
    Text[i] = (eq < 0 ? line : line.left(eq)) + QLatin1Char('=') + value;
}

int TKelAppData::intValue(const QString& key) const
{
    // Trimmed before `toInt`, so "VersionBuild= 7 " gives 7; a missing key or a non-number gives
    // 0.
    return value(key).trimmed().toInt();
}

void TKelAppData::setIntValue(const QString& key, int value)
{
    setValue(key, QString::number(value));
}
