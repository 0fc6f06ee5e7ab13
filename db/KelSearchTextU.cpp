#include "db/KelSearchTextU.h"

#include <algorithm>
#include <iterator>

// Kept in step with the PostgreSQL function kel_search_text (db/schema/postgres/012_search_index.sql);
// a test compares the two over this table.
const TKelSearchTextRule SearchTextTable[] = {
    {u'أ', u'ا'},
    {u'إ', u'ا'},
    {u'آ', u'ا'},
    {u'ٱ', u'ا'},
    {u'ى', u'ي'},
    {u'ة', u'ه'},
    {u'ؤ', u'و'},
    {u'ئ', u'ي'},
    {u'٠', u'0'},
    {u'١', u'1'},
    {u'٢', u'2'},
    {u'٣', u'3'},
    {u'٤', u'4'},
    {u'٥', u'5'},
    {u'٦', u'6'},
    {u'٧', u'7'},
    {u'٨', u'8'},
    {u'٩', u'9'},
    {u'۰', u'0'},
    {u'۱', u'1'},
    {u'۲', u'2'},
    {u'۳', u'3'},
    {u'۴', u'4'},
    {u'۵', u'5'},
    {u'۶', u'6'},
    {u'۷', u'7'},
    {u'۸', u'8'},
    {u'۹', u'9'},
    // Tatweel, the harakat (fathatan to sukun), further marks, and the superscript alef.
    {0x0640, 0},
    {0x064B, 0},
    {0x064C, 0},
    {0x064D, 0},
    {0x064E, 0},
    {0x064F, 0},
    {0x0650, 0},
    {0x0651, 0},
    {0x0652, 0},
    {0x0653, 0},
    {0x0654, 0},
    {0x0655, 0},
    {0x0656, 0},
    {0x0657, 0},
    {0x0658, 0},
    {0x0659, 0},
    {0x065A, 0},
    {0x065B, 0},
    {0x065C, 0},
    {0x065D, 0},
    {0x065E, 0},
    {0x065F, 0},
    {0x0670, 0}};
const int SearchTextTableSize = int(std::size(SearchTextTable));

QString KelSearchText(const QString& text)
{
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    const auto* end = SearchTextTable + SearchTextTableSize;
    for (const QChar c : lower) {
        if (c.unicode() < u'آ' || c.unicode() > u'۹') { // outside the table's stretch of Arabic
            out += c;
            continue;
        }
        const auto* rule =
            std::find_if(SearchTextTable, end, [c](const TKelSearchTextRule& r) { return r.from == c.unicode(); });
        if (rule == end)
            out += c;
        else if (rule->to)
            out += QChar(rule->to);
    }
    return out;
}
