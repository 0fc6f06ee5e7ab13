#pragma once
// What the current user may do in one project: the union of the rights its roles hold there, taken from
// the nearest project up the tree that gives roles rights at all; a project none of whose ancestors does,
// and the administrator, allow everything.
#include "db/KelConnectionU.h"

#include <QSet>
#include <QString>

class TProjectRights {
public:
    // The rights by their column names in VYPROJ_ROLES ("CANREAD", "FILEDEL", …).
    static const QStringList Names;
    // Refused when a right is missing.
    static const QString Refusal;

    // Every right: no role rows govern the project, or the user is the administrator.
    static TProjectRights Unrestricted() { return TProjectRights(false, {}, {}, {}); }
    // The rights granted, and the fields (upper case) readable and writable of the template and of its
    // detail grid.
    struct TFieldRights {
        QSet<QString> Readable, Writable;
    };
    TProjectRights(bool restricted, QSet<QString> granted, TFieldRights fields, TFieldRights detailFields)
        : m_restricted(restricted),
          m_granted(std::move(granted)),
          m_fields(std::move(fields)),
          m_detailFields(std::move(detailFields))
    {
    }

    bool Restricted() const { return m_restricted; }
    bool Has(const QString& right) const { return !m_restricted || m_granted.contains(right); }
    // Throws the Arabic refusal when the right is missing: the write path's check.
    void Require(const QString& right) const;
    // A template field's rights; every field of the template with FIELDADDALL.
    bool CanReadField(const QString& field) const { return fieldIn(m_fields.Readable, field); }
    bool CanWriteField(const QString& field) const { return fieldIn(m_fields.Writable, field); }
    // A column's rights in the template's detail grid; every column with FIELDADDALL.
    bool CanReadDetailField(const QString& field) const { return fieldIn(m_detailFields.Readable, field); }
    bool CanWriteDetailField(const QString& field) const { return fieldIn(m_detailFields.Writable, field); }

private:
    bool fieldIn(const QSet<QString>& fields, const QString& field) const
    {
        return Has(QStringLiteral("FIELDADDALL")) || fields.contains(field.toUpper());
    }

    bool m_restricted;
    QSet<QString> m_granted;
    TFieldRights m_fields;
    TFieldRights m_detailFields;
};

namespace KelProjectRights {
// The rights of `user` in `project`.
TProjectRights of(TKelConnection& connection, const QVariant& project, const QString& user);
} // namespace KelProjectRights
