#pragma once
// Installs a document template for administrators: its data table (and the
// detail table of its grid) in the archive schema, and its catalogue rows in
// T_METADATA and T_METADATA_FLDS, all in one transaction.  A definition with
// anything wrong is refused before anything is created.
#include "archive/TemplateDefinitionU.h"
#include "db/KelConnectionU.h"

class TKelTemplateInstaller {
public:
    // The project text that attaches a template to the top of the project
    // tree: every project that finds no template of its own falls back on it.
    static constexpr const char* TopLevel = "0";

    explicit TKelTemplateInstaller(TKelConnection& connection) : m_connection(connection) {}

    // Attaches the template to `project` (a project key, a project's exact
    // name or TopLevel; empty attaches it to none).  Returns the main
    // template's key.
    qlonglong install(const TKelTemplateDefinition& definition, const QString& project);
    // The same inside a transaction that the caller holds.
    qlonglong create(const TKelTemplateDefinition& definition, const QString& project);

    // The project's key for a key or an exact name (TopLevel for the top);
    // throws EKelError when none or several projects match.
    QVariant findProject(const QString& project);

    // The pieces of an install, for a caller that keeps tables of an earlier
    // template (the designer): each runs inside the caller's transaction.
    void refuseUnstorableLabels(const TKelTemplateDefinition& definition);
    void createMainTable(const TKelTemplateDefinition& definition);
    // The grid's detail table with its index on MASTERID.
    void createGridTable(const TKelTemplateGrid& grid);
    // The template's T_METADATA and T_METADATA_FLDS rows (and its detail
    // template's); returns the main template's key.
    qlonglong insertRows(const TKelTemplateDefinition& definition, const QVariant& projectKey);
    // The name of the index a grid's table gets on MASTERID.
    static QString MasterIndexName(const QString& gridTable);

private:
    // Refuses, before anything is made, what one backend would refuse later:
    // names in use, too many columns, labels the catalogue cannot store.
    void refuseUninstallable(const TKelTemplateDefinition& definition);
    void refuseExistingName(const QString& name);
    void createTable(const QString& table, const QStringList& ownColumns, const QList<TKelTemplateField>& fields);
    qlonglong insertTemplate(const QVariant& project, const QVariant& parent, const QString& obj, const QString& table,
                             const QString& caption, const QList<TKelTemplateField>& fields);

    TKelConnection& m_connection;
};

// The command line's --install-template FILE SERVICE [PROJECT].  Throws EKelError.
void KelInstallTemplate(TKelConnection& connection, const QString& jsonFile, const QString& project);
