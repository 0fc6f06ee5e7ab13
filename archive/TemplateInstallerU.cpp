#include "archive/TemplateInstallerU.h"

#include "archive/ArchiveKeysU.h"
#include "db/KelErrorsU.h"

namespace {
const QString detailOwnColumns = QStringLiteral("ID BIGINT PRIMARY KEY, MASTERID BIGINT");
} // namespace

QVariant TKelTemplateInstaller::findProject(const QString& project)
{
    if (project.isEmpty())
        return QVariant();
    if (project == QLatin1String(TopLevel))
        return 0;
    QSqlQuery query = m_connection.run(QStringLiteral("archive.find_project"), {{QStringLiteral("project"), project}});
    QVariantList keys;
    while (query.next())
        keys << query.value(0);
    if (keys.isEmpty())
        throw EKelError(QStringLiteral("لا يوجد مشروع بالرقم أو الاسم \"%1\"").arg(project));
    if (keys.size() > 1)
        throw EKelError(QStringLiteral("يوجد أكثر من مشروع بالاسم \"%1\"، يرجى ذكر رقم المشروع").arg(project));
    return keys.first();
}

void TKelTemplateInstaller::refuseExistingTable(const QString& table)
{
    QSqlQuery query = m_connection.run(QStringLiteral("archive.table_exists"), {{QStringLiteral("name"), table}});
    if (query.next() && query.value(0).toInt() > 0)
        throw EKelError(QStringLiteral("الجدول \"%1\" موجود في الأرشيف، ولا يُنشأ نموذج فوقه").arg(table));
}

void TKelTemplateInstaller::createTable(const QString& table, const QStringList& ownColumns,
                                        const QList<TKelTemplateField>& fields)
{
    // Names were checked to be plain identifiers; no value is spliced.
    QStringList columns = ownColumns;
    for (const TKelTemplateField& field : fields)
        columns << field.column + QLatin1Char(' ') + field.sqlType;
    m_connection.exec(m_connection.render(QStringLiteral("CREATE TABLE {archive}.%1 (%2)").arg(table, columns.join(QStringLiteral(", ")))));
}

qlonglong TKelTemplateInstaller::insertTemplate(const QVariant& project, const QVariant& parent, const QString& obj,
                                                const QString& table, const QString& caption,
                                                const QList<TKelTemplateField>& fields)
{
    const qlonglong id = KelNextKey(m_connection);
    m_connection.run(QStringLiteral("archive.insert_template"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("project"), project}, {QStringLiteral("parent"), parent},
                      {QStringLiteral("obj"), obj}, {QStringLiteral("table"), table}, {QStringLiteral("caption"), caption}});
    for (const TKelTemplateField& field : fields)
        m_connection.run(QStringLiteral("archive.insert_template_field"),
                         {{QStringLiteral("id"), KelNextKey(m_connection)}, {QStringLiteral("meta"), id},
                          {QStringLiteral("name"), field.column}, {QStringLiteral("label"), field.label}});
    return id;
}

qlonglong TKelTemplateInstaller::install(const TKelTemplateDefinition& definition, const QString& project)
{
    TKelTransaction transaction(m_connection);
    const qlonglong main = create(definition, project);
    transaction.commit();
    return main;
}

qlonglong TKelTemplateInstaller::create(const TKelTemplateDefinition& definition, const QString& project)
{
    refuseExistingTable(definition.table);
    if (definition.grid)
        refuseExistingTable(definition.grid->table);
    const QVariant projectKey = findProject(project);

    createTable(definition.table, {QStringLiteral("ID BIGINT PRIMARY KEY")}, definition.fields);
    const qlonglong main = insertTemplate(projectKey, QVariant(), definition.text, definition.table, definition.caption,
                                          definition.fields);
    if (definition.grid) {
        const TKelTemplateGrid& grid = *definition.grid;
        createTable(grid.table, {detailOwnColumns}, grid.columns);
        m_connection.exec(m_connection.render(QStringLiteral("CREATE INDEX %1_MASTERID ON {archive}.%1 (MASTERID)").arg(grid.table)));
        // The detail template hangs on its main template only: attached to
        // the project too, it would win the project's template lookup.
        insertTemplate(QVariant(), main, grid.json, grid.table, grid.caption, grid.columns);
    }
    return main;
}

void KelInstallTemplate(TKelConnection& connection, const QString& jsonFile, const QString& project)
{
    const TKelTemplateDefinition definition = TKelTemplateDefinition::parse(TKelTemplateDefinition::readFile(jsonFile));
    TKelTemplateInstaller(connection).install(definition, project);
}
