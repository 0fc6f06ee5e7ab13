#pragma once
// The search screens' queries: what the person typed becomes bound values
// (substrings as escaped LIKE patterns), never text inside a statement.
#include "db/KelConnectionU.h"

#include <QList>
#include <QPair>
#include <QVariantMap>

// A statement text and the values of its named parameters.
struct TSearchStatement {
    QString text;
    QVariantMap params;
};

// The document search's criteria; empty texts ask for nothing.
struct TDocumentSearch {
    QVariant project;
    QString name;  // a substring of the document's name
    QString notes; // a substring of its notes
    // The template's data table; empty when the project has no template.
    QString templateTable;
    // Template fields and the values they must hold exactly (column, typed text).
    QList<QPair<QString, QString>> fields;
};

// The file search's criteria; `isFolder` and `onDatabase` are 0 or 1, or
// empty for either.
struct TFileSearch {
    QVariant project;
    QString documentName;
    QString documentNotes;
    QString fileName;
    QString filePath;
    QVariant isFolder;
    QVariant onDatabase;
};

// A substring as a LIKE pattern that matches the typed characters literally.
QString KelSubstringPattern(const QString& typed);

// The documents of the project itself (not its child projects) with their
// template data row.  Throws EKelError when the template's table or a field
// is not a column of it.
TSearchStatement KelDocumentSearchStatement(TKelConnection& connection, const TDocumentSearch& criteria);

// A row's place in the file search's order: its project's path, its
// document's name, its own name (as the order keeps them) and its key.  A
// page starts after such a place; the default one lies before every row.
struct TFileSearchKey {
    QString path;
    QString documentName;
    QString name;
    qlonglong id = -1;
};

// The file search counts its matches up to this many; past it a page says
// only that more match.
constexpr int KelFileSearchCountCap = 10000;

// Up to `limit` rows of the file search after `after`, in project path,
// document, name order; each row's ROW_TOTAL says how many rows match in all,
// or KelFileSearchCountCap + 1 when more than the cap do; MPARENTS,
// ORDER_DOC_NAME, ORDER_NAME and ID give the row's place.
TSearchStatement KelFileSearchStatement(TKelConnection& connection, const TFileSearch& criteria, int limit,
                                        const TFileSearchKey& after = {});

// The template's data fields in their order: (column, caption).
QList<QPair<QString, QString>> KelTemplateFieldTitles(TKelConnection& connection, const QString& templateKey);

// The general search for `typed` (any part of a text, in its search form);
// empty lists every text.
TSearchStatement KelFullSearchStatement(TKelConnection& connection, const QString& typed);
// Where the typed text lies in `shown` as its search form finds it: start and
// length in `shown`; a length of 0 when it is not there.
QPair<int, int> KelFindSearchText(const QString& shown, const QString& typed);

// A text as a results cell shows it: on one line, starting a few words before the match (an
// ellipsis marks what is left out before), with the match's place in what is shown.
struct TSearchContext {
    QString shown;
    QPair<int, int> match; // start and length in `shown`; length 0 when there is no match
};
TSearchContext KelSearchContext(const QString& text, const QString& typed, int wordsBefore = 3);
