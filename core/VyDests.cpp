/*
 * Holds a site's report title lines as "key=value" strings, found by their key without regard to
 * letter case, and fills the name and the first three titles for the chosen site. The constructor
 * seeds the default lines. setDestId then rewrites Title1 to Title3 through setValue, and the
 * other lines keep whatever they held.
 */
#include "core/VyDests.h"

namespace {
const QString country = QStringLiteral("جمهورية الواحة");

// The key of a "key=value" line: the text before its first "=".
QString keyOf(const QString& line)
{
    // A line without "=" counts as all key.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}
} // namespace

TKelDest::TKelDest()
{
    // "Title5 =" keeps its blank: the line is as old layouts stored it.
    m_titles = {QStringLiteral("Title1="), QStringLiteral("Title2="), QStringLiteral("Title3="), QStringLiteral("Title4="),
                QStringLiteral("Title5 ="), QStringLiteral("Sign1="),  QStringLiteral("Sign2="),  QStringLiteral("Sign3="),
                QStringLiteral("Sign4="),  QStringLiteral("Sign5="),  QStringLiteral("TitleCO=3")};
}

QString TKelDest::value(const QString& key) const
{
    // The first matching line wins, and what follows its first "=" is returned. For example,
    // "TitleCO=3" gives "3". A key that is not found gives an empty string.
    for (const QString& line : m_titles) {
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
    }
    return QString();
}

void TKelDest::setValue(const QString& key, const QString& value)
{
    for (QString& line : m_titles) {
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            // The stored key's own spelling is kept, and only the text after "=" is replaced.
            line = keyOf(line) + QLatin1Char('=') + value;
            return;
        }
    }
    // An unknown key becomes a new line at the end.
    m_titles.append(key + QLatin1Char('=') + value);
}

int TKelDest::TitleCO() const
{
    // Text that is not a number gives 0; the seeded default is 3.
    return value(QStringLiteral("TitleCO")).trimmed().toInt();
}

QString TKelDest::Title(int line) const
{
    return value(QStringLiteral("Title%1").arg(line));
}

void TKelDest::setTitle(int line, const QString& text)
{
    setValue(QStringLiteral("Title%1").arg(line), text);
}

void TKelDest::setTitles(const QString& first, const QString& second, const QString& third)
{
    setTitle(1, first);
    setTitle(2, second);
    setTitle(3, third);
}

void TKelDest::setDestId(TKelSite site)
{
    m_site = site;
    switch (site) {
    // This site sets no titles, so the lines set by any earlier call stay as they were.
    case TKelSite::KelSoft:
        Dest = QStringLiteral("كِل للبرمجيات");
        break;
    case TKelSite::CityArchive:
        Dest = QStringLiteral("دار الوثائق البلدية");
        setTitles(country, Dest, QStringLiteral("قسم الأرشيف والتوثيق"));
        break;
    case TKelSite::NationalArchive:
        Dest = QStringLiteral("مديرية الوثائق الوطنية");
        setTitles(country, QStringLiteral("وزارة الثقافة"), Dest);
        break;
    case TKelSite::NoorFoundation:
        Dest = QStringLiteral("مؤسسة النور للتوثيق");
        // The first two title lines are blanked, so a switch from another site leaves none of its
        // text behind.
        setTitles(QString(), QString(), QStringLiteral("مؤسسة النور للتوثيق - الأرشيف المركزي"));
        break;
    case TKelSite::OwnSite:
        // An empty OwnName leaves Dest at its previous value. OwnTitles.value gives an empty
        // string for any index past the list's end, so a short list blanks the missing lines.
        if (!OwnName.isEmpty())
            Dest = OwnName;
        setTitles(OwnTitles.value(0), OwnTitles.value(1), OwnTitles.value(2));
        break;
    }
}
