/*
 * Builds each document's searchable text row from its name, notes and the non-ID values of its
 * template's non-detail data tables. Three statements are prepared once per writer. refresh
 * deletes one document's row, reads its source fields and, when the document still exists, inserts
 * a new row. rewriteAll deletes every row and inserts them again page by page, keyed on the last
 * document read. Both go through insertText, which caches each project's template key and each
 * template's per-table SELECT statements, so a writer reused across documents looks these up only
 * once.
 */
#include "archive/search/DocumentSearchTextU.h"

#include "archive/ArchiveStoreU.h"
#include "db/KelIdentifierU.h"

#include <QSqlRecord>

namespace {
// Documents read at a time by a rewrite of every text: a reading statement is
// finished before the writes of its documents, as PostgreSQL's needs to be.
constexpr int SearchTextSourcePage = 1000;

QSqlQuery preparedSearchStatement(TKelConnection& connection, const QString& key)
{
    return connection.prepare(connection.catalogue().text(key));
}

// A NULL read from PostgreSQL would read as "0" or "".
QVariant searchSourceValue(const QSqlQuery& query, int column)
{
    return query.isNull(column) ? QVariant() : query.value(column);
}
} // namespace

TKelSearchTextWriter::TKelSearchTextWriter(TKelConnection& connection)
    : m_connection(connection)
    , m_delete(preparedSearchStatement(connection, QStringLiteral("search.delete_document_text")))
    , m_source(preparedSearchStatement(connection, QStringLiteral("search.document_text_source")))
    , m_insert(preparedSearchStatement(connection, QStringLiteral("search.insert_document_text")))
{
}

TKelSearchTextWriter::~TKelSearchTextWriter() = default;

void TKelSearchTextWriter::refresh(const QVariant& document)
{
    // The key is converted once and bound to both statements. The delete runs first, so a document
    // that no longer exists ends with no row when the read below returns nothing.
    const QVariant key = m_connection.toDatabase(document);
    m_delete.bindValue(QStringLiteral(":document"), key);
    m_connection.execPrepared(m_delete);
    m_source.bindValue(QStringLiteral(":document"), key);
    m_connection.execPrepared(m_source);
    if (!m_source.next())
        return;
    // Columns 0 to 3 are name, notes, own template and project. The own template goes through
    // searchSourceValue, so a NULL stays an empty variant and insertText falls back to the
    // project's template.
    const TSource source {document, m_source.value(0), m_source.value(1), searchSourceValue(m_source, 2),
                          m_source.value(3)};
    // The read is finished before insertText runs its own statements, as the constant above
    // requires.
    m_source.finish();
    insertText(source);
}

void TKelSearchTextWriter::rewriteAll(const std::function<void(int done, int total)>& progress)
{
    QSqlQuery count = m_connection.run(QStringLiteral("search.document_count"));
    const int total = count.next() ? count.value(0).toInt() : 0;
    count.finish();
    m_connection.run(QStringLiteral("search.delete_document_texts"));
    QSqlQuery page = preparedSearchStatement(m_connection, QStringLiteral("search.document_text_sources"));
    std::vector<TSource> sources;
    // Keyset paging: each page reads the documents after the last one seen, starting from 0. With
    // 2500 documents the pages hold 1000, 1000 and 500, and the short page ends the loop. With
    // exactly 2000, a third, empty page is read and ends it.
    QVariant after = 0;
    int done = 0;
    do {
        page.bindValue(QStringLiteral(":after"), m_connection.toDatabase(after));
        page.bindValue(QStringLiteral(":rowlimit"), SearchTextSourcePage);
        m_connection.execPrepared(page);
        sources.clear();
        // Column 0 is the document here, so the other four sit one column later than in refresh.
        while (page.next())
            sources.push_back({page.value(0), page.value(1), page.value(2), searchSourceValue(page, 3), page.value(4)});
        // The whole page is copied and finished before the first insert, so no read is open while
        // writing.
        page.finish();
        for (const TSource& source : sources) {
            insertText(source);
            if (progress)
                progress(++done, total);
        }
        if (!sources.empty())
            after = sources.back().document;
    } while (sources.size() == SearchTextSourcePage);
}

void TKelSearchTextWriter::insertText(const TSource& source)
{
    QStringList parts {source.name.toString(), source.notes.toString()};
    const QString templateKey = source.ownTemplate.toString().isEmpty() ? templateOfProject(source.project)
                                                                        : source.ownTemplate.toString();
    if (!templateKey.isEmpty())
        parts += templateValues(templateKey, source.document);
    // Drops every empty entry, so the join has no double spaces: name "A", empty notes and field
    // values "x" and "" give "A x".
    parts.removeAll(QString());
    m_insert.bindValue(QStringLiteral(":document"), m_connection.toDatabase(source.document));
    m_insert.bindValue(QStringLiteral(":name"), m_connection.toDatabase(source.name));
    m_insert.bindValue(QStringLiteral(":text"), parts.join(QLatin1Char(' ')));
    m_connection.execPrepared(m_insert);
}

const QString& TKelSearchTextWriter::templateOfProject(const QVariant& project)
{
    // Keyed by the project's text. A result is cached even when empty, so a project without a
    // template is looked up once per writer.
    const QString key = project.toString();
    auto found = m_projectTemplates.find(key);
    if (found == m_projectTemplates.end())
        found = m_projectTemplates.insert(key, KelArchiveStore::templateOfProject(m_connection, project));
    return *found;
}

TKelSearchTextWriter::TDataQueries& TKelSearchTextWriter::dataQueries(const QString& templateKey)
{
    const auto found = m_dataQueries.find(templateKey);
    if (found != m_dataQueries.end())
        return found->second;
    TDataQueries queries;
    for (const TArchiveTemplateTable& table : KelArchiveStore::templateTables(m_connection, templateKey)) {
        // Detail tables, names that KelIsPlainIdentifier rejects and tables without columns are
        // skipped. Only names that pass the check are put into the statement text.
        if (table.detail || !KelIsPlainIdentifier(table.name)
            || KelArchiveStore::tableColumns(m_connection, table.name).isEmpty())
            continue;
        // Composed here: the table is the template's.
        queries.push_back(std::make_unique<QSqlQuery>(
            m_connection.prepare(QStringLiteral("SELECT * FROM {archive}.%1 WHERE ID = ?").arg(table.name))));
    }
    return m_dataQueries.emplace(templateKey, std::move(queries)).first->second;
}

// The values of the document's rows in its template's data tables, in column order.
QStringList TKelSearchTextWriter::templateValues(const QString& templateKey, const QVariant& document)
{
    QStringList values;
    for (const std::unique_ptr<QSqlQuery>& row : dataQueries(templateKey)) {
        row->bindValue(0, m_connection.toDatabase(document));
        m_connection.execPrepared(*row);
        if (row->next()) {
            const QSqlRecord record = row->record();
            // Only the first row is read. Every column but ID, matched without case, is taken in
            // record order: columns A, ID, B add A's value and then B's.
            for (int i = 0; i < record.count(); ++i)
                if (record.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                    values << row->value(i).toString();
        }
        row->finish();
    }
    return values;
}

void KelRefreshDocumentSearchText(TKelConnection& connection, const QVariant& document)
{
    TKelSearchTextWriter(connection).refresh(document);
}

void KelReindexSearchTexts(TKelConnection& connection, const std::function<void(int done, int total)>& progress)
{
    // commit is reached only when rewriteAll returns, so the whole delete and reinsert is
    // committed together.
    TKelTransaction transaction(connection);
    TKelSearchTextWriter(connection).rewriteAll(progress);
    transaction.commit();
}
