#include "archive/rights/ProjectRightsU.h"

#include "base/KelErrorU.h"

namespace {
const QString Administrator = QStringLiteral("المدير");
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
    TProjectRights::TFieldRights fields;
    QSqlQuery fieldRows = connection.run(QStringLiteral("rights.user_field_rights"),
                                         {{QStringLiteral("holder"), holder.value(0)}, {QStringLiteral("user"), user}});
    while (fieldRows.next()) {
        const QString field = fieldRows.value(0).toString().toUpper();
        if (fieldRows.value(1).toInt() == 1)
            fields.Readable.insert(field);
        if (fieldRows.value(2).toInt() == 1)
            fields.Writable.insert(field);
    }
    return TProjectRights(true, granted, fields);
}
} // namespace KelProjectRights
