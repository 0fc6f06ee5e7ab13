/*
 * Turns each typed archive call into one catalogue statement, run on the caller's connection with
 * its named values. Two local helpers read the results back: one takes the first value of the
 * first row, the other the first value of every row. Counts become booleans by comparing above
 * zero. Lists convert each value as they read it.
 */
#include "archive/ArchiveStoreU.h"

#include "db/KelSequencesU.h"

namespace {
// The first value of a statement's first row; an empty value when it has none.
QVariant scalar(TKelConnection& connection, const QString& key, const QVariantMap& values = {})
{
    QSqlQuery query = connection.run(key, values);
    // With no row the value is invalid, so callers read 0 from toInt or toLongLong and an empty
    // string from toString. A missing count therefore means none.
    return query.next() ? query.value(0) : QVariant();
}

// The first value of every row.
QVariantList column(TKelConnection& connection, const QString& key, const QVariantMap& values)
{
    QVariantList list;
    QSqlQuery query = connection.run(key, values);
    while (query.next())
        list << query.value(0);
    return list;
}
} // namespace

namespace KelArchiveStore {
bool hasProjects(TKelConnection& connection)
{
    // A statement that answers no row counts as no projects.
    return scalar(connection, QStringLiteral("archive.project_count")).toLongLong() > 0;
}

int childProjectCount(TKelConnection& connection, const QVariant& project)
{
    return scalar(connection, QStringLiteral("archive.child_projects"), {{QStringLiteral("project"), project}}).toInt();
}

bool parentWithinProject(TKelConnection& connection, const QVariant& project, const QVariant& parent)
{
    // The statement answers a count, and any match above zero means `parent` is within the
    // project.
    return scalar(connection, QStringLiteral("archive.parent_within_project"),
                  {{QStringLiteral("parent"), parent}, {QStringLiteral("project"), project}})
               .toInt()
        > 0;
}

QVariantList projectsNamed(TKelConnection& connection, const QString& numberOrName)
{
    // The text is bound under the name "project", so one statement matches it against both number
    // and name.
    return column(connection, QStringLiteral("archive.find_project"), {{QStringLiteral("project"), numberOrName}});
}

qlonglong insertFolder(TKelConnection& connection, const QVariant& project, const QVariant& document, const QString& name)
{
    // The key is drawn before the insert, so the value returned is the one the row was written
    // with.
    const qlonglong folder = KelNextKey(connection);
    connection.run(QStringLiteral("archive.insert_folder"), {{QStringLiteral("id"), folder},
                                                             {QStringLiteral("project"), project},
                                                             {QStringLiteral("document"), document},
                                                             {QStringLiteral("name"), name}});
    return folder;
}

int documentFileCount(TKelConnection& connection, const QVariant& document)
{
    return scalar(connection, QStringLiteral("archive.document_file_count"), {{QStringLiteral("document"), document}}).toInt();
}

void deleteDocumentFiles(TKelConnection& connection, const QVariant& document)
{
    // The statements run in this order and take the same single value, bound as "document".
    for (const char* key : {"archive.delete_document_annotations", "archive.delete_document_versions",
                            "archive.delete_document_files", "archive.delete_document_full_text"})
        connection.run(QString::fromLatin1(key), {{QStringLiteral("document"), document}});
}

void copyFileToVersions(TKelConnection& connection, const QVariant& file)
{
    // The application user is read from the connection at each call, not passed in.
    connection.run(QStringLiteral("archive.copy_file_to_versions"),
                   {{QStringLiteral("pid"), file}, {QStringLiteral("puser"), connection.applicationUser()}});
}

QList<qlonglong> tiffFiles(TKelConnection& connection)
{
    QList<qlonglong> files;
    // The statement takes no values, and the keys come back in the order of its rows.
    for (const QVariant& file : column(connection, QStringLiteral("archive.tiff_files"), {}))
        files << file.toLongLong();
    return files;
}

void setFileContent(TKelConnection& connection, const QVariant& file, const QByteArray& content)
{
    connection.run(QStringLiteral("archive.set_file_content"), {{QStringLiteral("file"), file}, {QStringLiteral("content"), content}});
    // The text recognised from the old content goes; a picture waits to be read again.
    for (const char* key : {"ocr.delete_file_pages", "ocr.delete_file_jobs", "ocr.queue_picture"})
        connection.run(QString::fromLatin1(key), {{QStringLiteral("file"), file}});
}

QString recognisedPageText(TKelConnection& connection, const QVariant& file, int page)
{
    // The page is bound as an int; a page with no row reads as an empty string.
    return scalar(connection, QStringLiteral("ocr.page_text"), {{QStringLiteral("file"), file}, {QStringLiteral("page"), page}})
        .toString();
}

QHash<int, TPageWords> recognisedWords(TKelConnection& connection, const QVariant& file)
{
    QHash<int, TPageWords> pages;
    QSqlQuery rows = connection.run(QStringLiteral("ocr.words.file_pages"), {{QStringLiteral("file"), file}});
    // Column 0 is the page number and column 1 the words as JSON text, turned into UTF-8 bytes for
    // FromJson. A page number that appears twice keeps its last row, because QHash::insert
    // replaces.
    while (rows.next())
        pages.insert(rows.value(0).toInt(), TPageWords::FromJson(rows.value(1).toString().toUtf8()));
    return pages;
}

QString templateOfProject(TKelConnection& connection, const QVariant& project)
{
    return scalar(connection, QStringLiteral("archive.template_of_project"), {{QStringLiteral("project"), project}}).toString();
}

QString templateText(TKelConnection& connection, const QString& templateKey)
{
    return scalar(connection, QStringLiteral("archive.template_text"), {{QStringLiteral("template"), templateKey}}).toString();
}

QList<TArchiveTemplateTable> templateTables(TKelConnection& connection, const QString& templateKey)
{
    QList<TArchiveTemplateTable> tables;
    QSqlQuery query = connection.run(QStringLiteral("archive.template_tables"), {{QStringLiteral("template"), templateKey}});
    while (query.next())
        tables.append({query.value(0).toString(), !query.value(1).isNull()});
    return tables;
}

bool hasTopLevelTemplate(TKelConnection& connection)
{
    return scalar(connection, QStringLiteral("archive.top_level_templates")).toLongLong() > 0;
}

bool hasProjectTemplates(TKelConnection& connection)
{
    return scalar(connection, QStringLiteral("archive.project_templates")).toLongLong() > 0;
}

void insertTemplate(TKelConnection& connection, const TArchiveTemplateRow& row)
{
    // The template's JSON goes to the statement as "obj"; every other field keeps its own name.
    connection.run(QStringLiteral("archive.insert_template"),
                   {{QStringLiteral("id"), row.id}, {QStringLiteral("project"), row.project}, {QStringLiteral("parent"), row.parent},
                    {QStringLiteral("obj"), row.text}, {QStringLiteral("table"), row.table},
                    {QStringLiteral("caption"), row.caption}});
}

void insertTemplateField(TKelConnection& connection, qlonglong templateKey, const QString& column, const QString& label)
{
    // Each field draws its own key with KelNextKey, so every field costs two round trips.
    connection.run(QStringLiteral("archive.insert_template_field"),
                   {{QStringLiteral("id"), KelNextKey(connection)}, {QStringLiteral("meta"), templateKey},
                    {QStringLiteral("name"), column}, {QStringLiteral("label"), label}});
}

QStringList tableColumns(TKelConnection& connection, const QString& table)
{
    QStringList columns;
    for (const QVariant& name : column(connection, QStringLiteral("archive.table_columns"), {{QStringLiteral("table"), table}}))
        columns << name.toString().toUpper();
    return columns;
}

QHash<QString, QString> columnTypes(TKelConnection& connection, const QString& table)
{
    QHash<QString, QString> types;
    QSqlQuery query = connection.run(QStringLiteral("archive.column_types"), {{QStringLiteral("table"), table}});
    while (query.next())
        types.insert(query.value(0).toString().toUpper(), query.value(1).toString());
    return types;
}

QStringList templateLineageTables(TKelConnection& connection, const QVariant& templateKey)
{
    QStringList tables;
    for (const QVariant& name :
         column(connection, QStringLiteral("designer.lineage_tables"), {{QStringLiteral("template"), templateKey}}))
        tables << name.toString();
    return tables;
}

void retireTemplate(TKelConnection& connection, const QVariant& templateKey)
{
    connection.run(QStringLiteral("designer.retire"), {{QStringLiteral("template"), templateKey}});
}

void pinDocumentsToTemplate(TKelConnection& connection, const QVariant& project, const QVariant& templateKey)
{
    connection.run(QStringLiteral("designer.pin_documents"),
                   {{QStringLiteral("template"), templateKey}, {QStringLiteral("project"), project}});
}

QList<QPair<QVariant, QString>> projects(TKelConnection& connection)
{
    QList<QPair<QVariant, QString>> list;
    QSqlQuery query = connection.run(QStringLiteral("designer.projects"));
    while (query.next())
        list.append({query.value(0), query.value(1).toString()});
    return list;
}

bool objectExists(TKelConnection& connection, const QString& name)
{
    // Any count above zero means the name is taken.
    return scalar(connection, QStringLiteral("archive.object_exists"), {{QStringLiteral("name"), name}}).toInt() > 0;
}
} // namespace KelArchiveStore
