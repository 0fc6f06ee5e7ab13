#include "archive/rights/ProjectRightsU.h"

#include "base/KelErrorU.h"

namespace {
const QString Administrator = QStringLiteral("المدير");

// The union of the field rights `user`'s roles hold at `holder`, read by `statement`.
TProjectRights::TFieldRights ReadProjectFieldRights(TKelConnection& connection, const QString& statement,
                                                    const QVariant& holder, const QString& user)
{
    TProjectRights::TFieldRights fields;
    QSqlQuery rows = connection.run(statement, {{QStringLiteral("holder"), holder}, {QStringLiteral("user"), user}});
    while (rows.next()) {
        const QString field = rows.value(0).toString().toUpper();
        if (rows.value(1).toInt() == 1)
            fields.Readable.insert(field);
        if (rows.value(2).toInt() == 1)
            fields.Writable.insert(field);
    }
    return fields;
}
} // namespace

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
    if (user == Administrator || project.isNull())
        return TProjectRights::Unrestricted();
    QSqlQuery holder = connection.run(QStringLiteral("rights.holder_project"), {{QStringLiteral("project"), project}});
    if (!holder.next())
        return TProjectRights::Unrestricted();
    QSqlQuery rights = connection.run(QStringLiteral("rights.user_rights"),
                                      {{QStringLiteral("holder"), holder.value(0)}, {QStringLiteral("user"), user}});
    QSet<QString> granted;
    if (rights.next())
        for (int column = 0; column < TProjectRights::Names.size(); ++column) // the statement's column order
            if (rights.value(column).toInt() == 1)
                granted.insert(TProjectRights::Names.at(column));
    return TProjectRights(
        true, granted,
        ReadProjectFieldRights(connection, QStringLiteral("rights.user_field_rights"), holder.value(0), user),
        ReadProjectFieldRights(connection, QStringLiteral("rights.user_detail_field_rights"), holder.value(0), user));
}
} // namespace KelProjectRights
