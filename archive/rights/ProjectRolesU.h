#pragma once
// The roles a project gives rights to: a role's row with every right withheld and one field-rights row per
// field of the project's template (and of its detail template), and a role's removal with its field rights.
#include "db/KelConnectionU.h"

#include <QString>

// The project's template for the rights screen: the main template (a detail template climbed once to its
// main one) and its first detail template, with their Arabic table names.
struct TRightsTemplates {
    QVariant Main;
    QString MainCaption;
    QVariant Detail; // empty without a detail template
    QString DetailCaption;
};

namespace KelProjectRoles {
// Refused when the project already holds a row for the role.
extern const QString DuplicateRoleMessage;

// The templates whose fields a project's roles get rights on; empty keys when none is in reach.
TRightsTemplates templatesOf(TKelConnection& connection, const QVariant& project);
// Throws DuplicateRoleMessage when the project holds a row for the role already.
void refuseDuplicate(TKelConnection& connection, const QVariant& project, const QVariant& role);
// Adds the role to the project, every right "0", with a field-rights row (read "0", write "0",
// required "1") for every field of the main and detail templates, in one transaction.  Returns the new
// row's key.
qlonglong addRole(TKelConnection& connection, const QVariant& project, const QVariant& role);
// Removes a role row of a project and its field rights of both kinds first, in one transaction.
void deleteRole(TKelConnection& connection, const QVariant& projectRole);
} // namespace KelProjectRoles
