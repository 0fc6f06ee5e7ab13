#pragma once
// The form in which searchable text is stored and searched: Arabic spelled
// the way readers treat as the same word (alef forms, ta marbuta, alef
// maqsura, hamza seats), without diacritics or tatweel, digits as 0-9 and
// letter case folded.  SQLite connections call it as kel_search_text(); the
// PostgreSQL function of that name maps the same table (SearchTextTable).
#include <QString>

QString KelSearchText(const QString& text);

// Each character that changes and what it becomes (empty: removed).
struct TKelSearchTextRule {
    char16_t from;
    char16_t to; // 0: removed
};
extern const TKelSearchTextRule SearchTextTable[];
extern const int SearchTextTableSize;
