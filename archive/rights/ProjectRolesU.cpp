/*
 * Manages a project's role rows and the field-rights rows that go with them. templatesOf resolves
 * the project's template through KelArchiveStore, climbs from a detail template to its main one,
 * and takes the first detail template listed. addRole refuses a duplicate role, inserts the role
 * row, then seeds one field-rights row per field of each template that templatesOf found.
 * deleteRole removes both kinds of field rows before the role row. Both writes run inside a
 * TKelTransaction and commit only after every statement has run.
 */
#include "archive/rights/ProjectRolesU.h"

#include "archive/ArchiveStoreU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"

namespace {
struct TTemplateRow {
    QVariant id;
    QVariant parent;
    QString caption;
};

TTemplateRow templateRow(TKelConnection& connection, const QVariant& templateKey)
{
    QSqlQuery query = connection.run(QStringLiteral("rights.template"), {{QStringLiteral("template"), templateKey}});
    // An unknown template gives an all-null row, so callers test the id for null.
    if (!query.next())
        return {};
    return {query.value(0), query.value(1), query.value(2).toString()};
}

void addFieldRows(TKelConnection& connection, const QString& insertKey, const QVariant& templateKey,
                  const QVariant& project, qlonglong projectRole)
{
    // The rows are collected first and inserted afterwards, each insert taking a fresh key from
    // KelNextKey.
    QList<std::pair<QVariant, QVariant>> fields;
    QSqlQuery query =
        connection.run(QStringLiteral("rights.template_fields"), {{QStringLiteral("template"), templateKey}});
    while (query.next())
        fields.append({query.value(0), query.value(1)});
    for (const auto& [field, name] : fields)
        connection.run(insertKey,
                       {{QStringLiteral("id"), KelNextKey(connection)},
                        {QStringLiteral("project"), project},
                        {QStringLiteral("role"), projectRole},
                        {QStringLiteral("field"), field},
                        {QStringLiteral("name"), name}});
}
} // namespace

namespace KelProjectRoles {
const QString DuplicateRoleMessage = QStringLiteral("هذا الدور له صلاحيات على هذا المشروع من قبل");

TRightsTemplates templatesOf(TKelConnection& connection, const QVariant& project)
{
    TRightsTemplates templates;
    const QString resolved = KelArchiveStore::templateOfProject(connection, project);
    if (resolved.isEmpty())
        return templates;
    TTemplateRow main = templateRow(connection, resolved);
    // The climb happens only once: whatever the parent row is, it is taken as the main template. A
    // missing parent leaves Main null, so addRole seeds no main-template fields.
    if (!main.parent.isNull() && !main.parent.toString().isEmpty())
        main = templateRow(connection, main.parent); // a detail template names its main one
    templates.Main = main.id;
    templates.MainCaption = main.caption;
    QSqlQuery details =
        connection.run(QStringLiteral("rights.detail_templates"), {{QStringLiteral("template"), main.id}});
    // Only the first detail row is used; any further detail templates get no field rights here.
    if (details.next()) {
        templates.Detail = details.value(0);
        templates.DetailCaption = details.value(1).toString();
    }
    return templates;
}

void refuseDuplicate(TKelConnection& connection, const QVariant& project, const QVariant& role)
{
    QSqlQuery present = connection.run(QStringLiteral("rights.role_count"),
                                       {{QStringLiteral("project"), project}, {QStringLiteral("role"), role}});
    if (present.next() && present.value(0).toInt() > 0)
        throw EKelError(DuplicateRoleMessage);
}

qlonglong addRole(TKelConnection& connection, const QVariant& project, const QVariant& role)
{
    TKelTransaction transaction(connection);
    // The check runs inside the same transaction as the insert, and a duplicate throws before any
    // row is written.
    refuseDuplicate(connection, project, role);
    const qlonglong projectRole = KelNextKey(connection);
    connection.run(
        QStringLiteral("rights.insert_role"),
        {{QStringLiteral("id"), projectRole}, {QStringLiteral("project"), project}, {QStringLiteral("role"), role}});
    const TRightsTemplates templates = templatesOf(connection, project);
    // A project with no template in reach gets the role row alone, with no field rows.
    if (!templates.Main.isNull())
        addFieldRows(connection, QStringLiteral("rights.insert_field"), templates.Main, project, projectRole);
    if (!templates.Detail.isNull())
        addFieldRows(connection, QStringLiteral("rights.insert_detail_field"), templates.Detail, project, projectRole);
    transaction.commit();
    return projectRole;
}

void deleteRole(TKelConnection& connection, const QVariant& projectRole)
{
    TKelTransaction transaction(connection);
    const QVariantMap role {{QStringLiteral("role"), projectRole}};
    // Both kinds of field rows go before the role row, so no field row is left referring to a
    // deleted role.
    connection.run(QStringLiteral("rights.delete_detail_fields"), role);
    connection.run(QStringLiteral("rights.delete_fields"), role);
    connection.run(QStringLiteral("rights.delete_role"), role);
    transaction.commit();
}
} // namespace KelProjectRoles
