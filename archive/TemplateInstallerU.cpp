/*
 * Installs a parsed template in a fixed order. First refuseUninstallable checks label lengths,
 * column counts and every name the install will create, before anything is made. Then findProject
 * resolves the project. After that come the main table, the optional detail table with its
 * MASTERID index, and the catalogue rows. install wraps create in its own transaction, while the
 * designer calls the public pieces inside a transaction it holds.
 */
#include "archive/TemplateInstallerU.h"

#include "archive/ArchiveStoreU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "db/KelTextLimitsU.h"

namespace {
// These column definitions come before the template's fields: the main table owns ID, and the
// detail table owns ID and MASTERID.
const QString mainOwnColumns = QStringLiteral("ID BIGINT PRIMARY KEY");
const QString detailOwnColumns = QStringLiteral("ID BIGINT PRIMARY KEY, MASTERID BIGINT");
// The smaller of the backends' column limits (PostgreSQL 1600, SQLite
// 2000), so that a template installs on either or on neither.
constexpr int MaxColumns = 1600;

[[noreturn]] void refuseNameInUse(const QString& name)
{
    throw EKelError(QStringLiteral("الاسم \"%1\" مستعمل في قاعدة البيانات، ولا يُنشأ نموذج به").arg(name));
}

// The count includes the own columns: 1599 fields plus ID make 1600 and pass, while 1600 fields
// make 1601 and are refused.
void refuseTooManyColumns(const QString& table, qsizetype count)
{
    if (count > MaxColumns)
        throw EKelError(QStringLiteral("الجدول \"%1\" سيحوي %2 عموداً، والحد الأعلى %3 عموداً").arg(table).arg(count).arg(MaxColumns));
}
} // namespace

QString TKelTemplateInstaller::MasterIndexName(const QString& gridTable)
{
    // A grid table ORDER_LINES gets the index ORDER_LINES_MASTERID.
    return gridTable + QStringLiteral("_MASTERID");
}

QVariant TKelTemplateInstaller::findProject(const QString& project)
{
    // An empty project yields a null key, so the template attaches to no project; TopLevel yields
    // key 0.
    if (project.isEmpty())
        return QVariant();
    if (project == QLatin1String(TopLevel))
        return 0;
    const QVariantList keys = KelArchiveStore::projectsNamed(m_connection, project);
    if (keys.isEmpty())
        throw EKelError(QStringLiteral("لا يوجد مشروع بالرقم أو الاسم \"%1\"").arg(project));
    // Several matches are refused rather than one being picked, so the caller must give the
    // project's key instead.
    if (keys.size() > 1)
        throw EKelError(QStringLiteral("يوجد أكثر من مشروع بالاسم \"%1\"، يرجى ذكر رقم المشروع").arg(project));
    return keys.first();
}

void TKelTemplateInstaller::refuseExistingName(const QString& name)
{
    // Any object of either schema: tables, views, indexes, sequences, types.
    if (KelArchiveStore::objectExists(m_connection, name))
        refuseNameInUse(name);
}

void TKelTemplateInstaller::refuseUnstorableLabels(const TKelTemplateDefinition& definition)
{
    // The caption is checked against T_METADATA.TABLE_NAME_AR and each field label against
    // T_METADATA_FLDS.NAME_AR, so a text too long for its catalogue column is refused before any
    // table exists.
    const auto checkLabels = [this](const QString& caption, const QString& captionField,
                                    const QList<TKelTemplateField>& fields) {
        KelTextLimits::checkColumn(m_connection, QStringLiteral("T_METADATA"), QStringLiteral("TABLE_NAME_AR"), caption,
                                   captionField);
        for (const TKelTemplateField& field : fields)
            KelTextLimits::checkColumn(m_connection, QStringLiteral("T_METADATA_FLDS"), QStringLiteral("NAME_AR"),
                                       field.label, QStringLiteral("عنوان الحقل %1").arg(field.column));
    };
    checkLabels(definition.caption, QStringLiteral("عنوان النموذج"), definition.fields);
    if (definition.grid)
        checkLabels(definition.grid->caption, QStringLiteral("عنوان الجدول التفصيلي"), definition.grid->columns);
}

void TKelTemplateInstaller::refuseUninstallable(const TKelTemplateDefinition& definition)
{
    refuseUnstorableLabels(definition);
    // The main table gets one own column and the detail table two, hence the 1 and 2 added to the
    // field counts.
    refuseTooManyColumns(definition.table, 1 + definition.fields.size());
    refuseExistingName(definition.table);
    if (definition.grid) {
        refuseTooManyColumns(definition.grid->table, 2 + definition.grid->columns.size());
        refuseExistingName(definition.grid->table);
        const QString index = MasterIndexName(definition.grid->table);
        // The main table does not exist yet, so objectExists cannot catch an index name equal to
        // it; that clash is tested here by hand.
        if (index.compare(definition.table, Qt::CaseInsensitive) == 0)
            refuseNameInUse(index);
        refuseExistingName(index);
    }
}

void TKelTemplateInstaller::createTable(const QString& table, const QStringList& ownColumns,
                                        const QList<TKelTemplateField>& fields)
{
    // Names were checked to be plain identifiers; no value is spliced.
    QStringList columns = ownColumns;
    // Each field becomes "COLUMN TYPE" after the own columns, giving for example "ID BIGINT
    // PRIMARY KEY, TITLE VARCHAR(4000)".
    for (const TKelTemplateField& field : fields)
        columns << field.column + QLatin1Char(' ') + field.sqlType;
    m_connection.exec(QStringLiteral("CREATE TABLE {archive}.%1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

qlonglong TKelTemplateInstaller::insertTemplate(const QVariant& project, const QVariant& parent, const QString& obj,
                                                const QString& table, const QString& caption,
                                                const QList<TKelTemplateField>& fields)
{
    // The template row's key comes from KelNextKey, and each of its field rows carries the same
    // key.
    const qlonglong id = KelNextKey(m_connection);
    KelArchiveStore::insertTemplate(m_connection, {id, project, parent, obj, table, caption});
    for (const TKelTemplateField& field : fields)
        KelArchiveStore::insertTemplateField(m_connection, id, field.column, field.label);
    return id;
}

qlonglong TKelTemplateInstaller::install(const TKelTemplateDefinition& definition, const QString& project)
{
    TKelTransaction transaction(m_connection);
    // A throw from create leaves the transaction uncommitted, so nothing from a refused or failed
    // install is committed.
    const qlonglong main = create(definition, project);
    transaction.commit();
    return main;
}

qlonglong TKelTemplateInstaller::create(const TKelTemplateDefinition& definition, const QString& project)
{
    // Every refusal and the project lookup run before the first CREATE TABLE.
    refuseUninstallable(definition);
    const QVariant projectKey = findProject(project);
    createMainTable(definition);
    if (definition.grid)
        createGridTable(*definition.grid);
    return insertRows(definition, projectKey);
}

void TKelTemplateInstaller::createMainTable(const TKelTemplateDefinition& definition)
{
    createTable(definition.table, {mainOwnColumns}, definition.fields);
}

void TKelTemplateInstaller::createGridTable(const TKelTemplateGrid& grid)
{
    createTable(grid.table, {detailOwnColumns}, grid.columns);
    m_connection.exec(
        QStringLiteral("CREATE INDEX %1 ON {archive}.%2 (MASTERID)").arg(MasterIndexName(grid.table), grid.table));
}

qlonglong TKelTemplateInstaller::insertRows(const TKelTemplateDefinition& definition, const QVariant& projectKey)
{
    // The main template carries the whole definition text and the project key, and has no parent.
    const qlonglong main = insertTemplate(projectKey, QVariant(), definition.text, definition.table, definition.caption,
                                          definition.fields);
    if (definition.grid) {
        const TKelTemplateGrid& grid = *definition.grid;
        // The detail template hangs on its main template only: attached to
        // the project too, it would win the project's template lookup.
        insertTemplate(QVariant(), main, grid.json, grid.table, grid.caption, grid.columns);
    }
    return main;
}

void KelInstallTemplate(TKelConnection& connection, const QString& jsonFile, const QString& project)
{
    // Reading, parsing and installing run in one go, and any failure surfaces as EKelError, either
    // before the install transaction or inside it.
    const TKelTemplateDefinition definition = TKelTemplateDefinition::parse(TKelTemplateDefinition::readFile(jsonFile));
    TKelTemplateInstaller(connection).install(definition, project);
}
