#pragma once
// A document's searchable text row: its name, notes and the values of its
// template's fields in one row of FULLSEARCH_MASTER (ID = the document,
// MASTERID empty), written again in the same transaction as every write of
// the document or its template data (template window, workspace grid, scan,
// generators) and by vydms --reindex.
#include "db/KelConnectionU.h"

#include <QHash>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// Writes documents' text rows.  Its statements are prepared once and each
// project's template and each template's data tables are looked up once, so
// a writer kept for many documents (a generator's batch, a reindex) pays per
// document only for its own rows.  Write in the transaction of the document.
class TKelSearchTextWriter {
public:
    explicit TKelSearchTextWriter(TKelConnection& connection);
    ~TKelSearchTextWriter();
    TKelSearchTextWriter(const TKelSearchTextWriter&) = delete;
    TKelSearchTextWriter& operator=(const TKelSearchTextWriter&) = delete;

    // Writes the document's text row anew; removes it when the document is gone.
    void refresh(const QVariant& document);
    // Writes every document's text row again; `progress` hears how many of how many are done.
    void rewriteAll(const std::function<void(int done, int total)>& progress);

private:
    struct TSource {
        QVariant document, name, notes, ownTemplate, project;
    };
    using TDataQueries = std::vector<std::unique_ptr<QSqlQuery>>;

    void insertText(const TSource& source);
    const QString& templateOfProject(const QVariant& project);
    TDataQueries& dataQueries(const QString& templateKey);
    QStringList templateValues(const QString& templateKey, const QVariant& document);

    TKelConnection& m_connection;
    QSqlQuery m_delete;
    QSqlQuery m_source;
    QSqlQuery m_insert;
    QHash<QString, QString> m_projectTemplates;
    std::unordered_map<QString, TDataQueries> m_dataQueries;
};

// One document's text row, written anew (see TKelSearchTextWriter::refresh).
void KelRefreshDocumentSearchText(TKelConnection& connection, const QVariant& document);
// Writes every document's text row again (vydms --reindex), in one transaction.
void KelReindexSearchTexts(TKelConnection& connection, const std::function<void(int done, int total)>& progress = {});
