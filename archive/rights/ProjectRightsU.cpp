/*
 * Builds one user's rights in one project from the database. KelProjectRights::of first finds the
 * project that holds role rights. It reads the user's role-rights row into a set of granted right
 * names, matched by column position. It then reads the per-field rights, split into the header's
 * fields and the detail grid's. TProjectRights answers Has and the field checks from those sets,
 * and Require turns a missing right into an EKelError carrying Refusal.
 */
#include "archive/rights/ProjectRightsU.h"

#include "base/KelErrorU.h"

#include <utility>

namespace {
const QString Administrator = QStringLiteral("المدير");

// The union of the field rights `user`'s roles hold at `holder`: the header's fields, then the detail grid's.
std::pair<TProjectRights::TFieldRights, TProjectRights::TFieldRights>
ReadProjectFieldRights(TKelConnection& connection, const QVariant& holder, const QString& user)
{
    std::pair<TProjectRights::TFieldRights, TProjectRights::TFieldRights> fields;
    QSqlQuery rows = connection.run(QStringLiteral("rights.user_field_rights"),
                                    {{QStringLiteral("holder"), holder}, {QStringLiteral("user"), user}});
    while (rows.next()) {
        // Column 0 picks the set: 1 means a detail-grid field and any other value a header field.
        // Names are upper-cased so that fieldIn, which upper-cases its argument, matches whatever
        // case the caller uses.
        TProjectRights::TFieldRights& kind = rows.value(0).toInt() == 1 ? fields.second : fields.first;
        const QString field = rows.value(1).toString().toUpper();
        if (rows.value(2).toInt() == 1)
            kind.Readable.insert(field);
        if (rows.value(3).toInt() == 1)
            kind.Writable.insert(field);
    }
    return fields;
}
} // namespace

// The order must follow the columns of rights.user_rights, because of() maps column i to Names[i];
// reordering either side grants the wrong rights.
const QStringList TProjectRights::Names {
    QStringLiteral("CANREAD"),    QStringLiteral("CANINS"),        QStringLiteral("CANUPDT"),
    QStringLiteral("CANDEL"),     QStringLiteral("CANADDFILES"),   QStringLiteral("CANSCAN"),
    QStringLiteral("CANANNOT"),   QStringLiteral("CANOCR"),        QStringLiteral("CANPRINT"),
    QStringLiteral("FILEREAD"),   QStringLiteral("FILEINS"),       QStringLiteral("FILEUPDT"),
    QStringLiteral("FILEDEL"),    QStringLiteral("FILEADDFOLDER"), QStringLiteral("CANMANAGEPRIV"),
    QStringLiteral("FIELDADDALL")};

const QString TProjectRights::Refusal = QStringLiteral("ليست لديك صلاحية لهذا العمل في هذا المشروع");

void TProjectRights::Require(const QString& right) const
{
    if (!Has(right))
        throw EKelError(Refusal);
}

namespace KelProjectRights {
TProjectRights of(TKelConnection& connection, const QVariant& project, const QString& user)
{
    // The administrator and a null project skip every query and get Unrestricted. So does a
    // project for which rights.holder_project returns no row.
    if (user == Administrator || project.isNull())
        return TProjectRights::Unrestricted();
    QSqlQuery holder = connection.run(QStringLiteral("rights.holder_project"), {{QStringLiteral("project"), project}});
    if (!holder.next())
        return TProjectRights::Unrestricted();
    QSqlQuery rights = connection.run(QStringLiteral("rights.user_rights"),
                                      {{QStringLiteral("holder"), holder.value(0)}, {QStringLiteral("user"), user}});
    QSet<QString> granted;
    // With no rights row the set stays empty, so the restricted result refuses every right.
    // Lacking FIELDADDALL, it also refuses every field not listed in the field sets.
    if (rights.next())
        for (int column = 0; column < TProjectRights::Names.size(); ++column) // the statement's column order
            if (rights.value(column).toInt() == 1)
                granted.insert(TProjectRights::Names.at(column));
    auto [fields, detailFields] = ReadProjectFieldRights(connection, holder.value(0), user);
    return TProjectRights(true, granted, std::move(fields), std::move(detailFields));
}
} // namespace KelProjectRights
