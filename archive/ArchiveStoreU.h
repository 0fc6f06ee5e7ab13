#pragma once
// The archive's fixed statements as typed calls: screens and the archive's
// writers say what they want and never spell a catalogue key or a map of
// values.  Every call runs on the caller's connection, inside its transaction
// when one is open.  Keys come from db/KelSequencesU.
#include "db/KelConnectionU.h"
#include "imaging/formats/PageWordsU.h"

#include <QHash>
#include <QList>
#include <QStringList>

// A table a template keeps its data in.
struct TArchiveTemplateTable {
    QString name;
    bool detail = false; // a detail table: its rows name the document in MASTERID, not ID
};

// A template's row in T_METADATA.
struct TArchiveTemplateRow {
    qlonglong id = 0;
    QVariant project;   // empty for a detail template
    QVariant parent;    // the main template of a detail template
    QString text;       // the template's JSON
    QString table;
    QString caption;
};

namespace KelArchiveStore {
// The PATH of a file whose bytes are stored in the database rather than on disk.
inline const QString InDatabasePath = QStringLiteral("ضمن قاعدة البيانات");

// --- projects -----------------------------------------------------------------
bool hasProjects(TKelConnection& connection);
int childProjectCount(TKelConnection& connection, const QVariant& project);
// Whether `parent` is `project` itself or lies below it.
bool parentWithinProject(TKelConnection& connection, const QVariant& project, const QVariant& parent);
// The keys of the projects whose number or name is `numberOrName`.
QVariantList projectsNamed(TKelConnection& connection, const QString& numberOrName);

// --- documents and their files ------------------------------------------------
// Adds a top-level folder to the document; returns its new key.
qlonglong insertFolder(TKelConnection& connection, const QVariant& project, const QVariant& document, const QString& name);
// The number of files (not folders) the document holds.
int documentFileCount(TKelConnection& connection, const QVariant& document);
// Deletes the document's annotation marks, versions, folders and files and
// searchable texts (marks and versions first: they find their files through
// the document).
void deleteDocumentFiles(TKelConnection& connection, const QVariant& document);
// Keeps the file's current content as a new version, stamped with the
// connection's application user.
void copyFileToVersions(TKelConnection& connection, const QVariant& file);
// The files stored as TIFF pages, in key order.
QList<qlonglong> tiffFiles(TKelConnection& connection);
// Writes a file's content; the text recognised from the old one goes and a picture is queued for
// recognition again.
void setFileContent(TKelConnection& connection, const QVariant& file, const QByteArray& content);
// The text recognised on a page of a stored picture; empty while it waits or when it failed.
QString recognisedPageText(TKelConnection& connection, const QVariant& file, int page);
// The words recognised on the pages of a stored picture with their boxes, by page number (from 1);
// pages not recognised yet are missing.
QHash<int, TPageWords> recognisedWords(TKelConnection& connection, const QVariant& file);

// --- templates ----------------------------------------------------------------
// The key of the template nearest to the project up its line of ancestors
// (the top level last); empty when none is in reach.
QString templateOfProject(TKelConnection& connection, const QVariant& project);
// The template's JSON as stored; empty when there is no such template.
QString templateText(TKelConnection& connection, const QString& templateKey);
// The template's data table and its detail table.
QList<TArchiveTemplateTable> templateTables(TKelConnection& connection, const QString& templateKey);
bool hasTopLevelTemplate(TKelConnection& connection);
// Templates attached to a project (the top level's do not count).
bool hasProjectTemplates(TKelConnection& connection);
void insertTemplate(TKelConnection& connection, const TArchiveTemplateRow& row);
void insertTemplateField(TKelConnection& connection, qlonglong templateKey, const QString& column, const QString& label);
// The data table of the template and the detail tables of every template over that data table.
QStringList templateLineageTables(TKelConnection& connection, const QVariant& templateKey);
// Detaches the template from its project: no project's documents find it any more.
void retireTemplate(TKelConnection& connection, const QVariant& templateKey);
// Ties the project's documents that follow their project's template to `templateKey`.
void pinDocumentsToTemplate(TKelConnection& connection, const QVariant& project, const QVariant& templateKey);
// Every project's key and name, by name.
QList<QPair<QVariant, QString>> projects(TKelConnection& connection);

// --- the database's catalogue -------------------------------------------------
// The columns of a table of the archive's schema, upper case; none for a
// name of no table.
QStringList tableColumns(TKelConnection& connection, const QString& table);
// The declared type of each column of a table, by the column's upper-case name.
QHash<QString, QString> columnTypes(TKelConnection& connection, const QString& table);
// Whether any object of either schema (table, view, index, sequence, type) has the name.
bool objectExists(TKelConnection& connection, const QString& name);
} // namespace KelArchiveStore
