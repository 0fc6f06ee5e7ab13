/*
 * Builds the bound INSERT, UPDATE and DELETE statements for one changed row, writing into the
 * target name the caller passes. Every value list is indexed by dataset field, and excluded fields
 * are never written or matched. insert and update give nothing when no column would be written.
 * update and remove end with a WHERE clause that matches either the key field alone, when the
 * dataset uses a key generator, or every original writable non-blob value.
 */
#include "core/KelSetGeneratorU.h"

#include "db/KelErrorsU.h"

namespace {
// An empty string counts as no value, like null: insert leaves it out and update writes null for
// it.
bool isEmptyValue(const QVariant& value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Two empty values are equal whatever their types, so null against "" makes no assignment, while
// an empty value against a non-empty one always differs.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) == isEmptyValue(b);
    return a == b;
}
} // namespace

const QString TKelUpdateGenerator::NoTableMessage =
    QStringLiteral("لا يمكن حفظ التعديلات: لم يحدد الجدول الذي تكتب فيه هذه البيانات");

TKelUpdateGenerator::TKelUpdateGenerator(const TKelSet& dataset, const QString& target)
    : m_dataset(dataset), m_target(target)
{
    if (dataset.KelTblName().trimmed().isEmpty())
        throw EKelDBError(NoTableMessage);
}

bool TKelUpdateGenerator::writable(int field) const
{
    return !m_dataset.IsExcluded(m_dataset.Field(field).name);
}

std::optional<TKelStatement> TKelUpdateGenerator::insert(const QVariantList& values) const
{
    QStringList columns, placeholders;
    TKelStatement statement;
    for (int i = 0; i < m_dataset.FieldCount(); ++i) {
        // Empty values are skipped, so no column is named for them and the statement binds only
        // the values it lists.
        if (!writable(i) || isEmptyValue(values.at(i)))
            continue;
        columns << m_dataset.Field(i).name;
        placeholders << QStringLiteral("?");
        statement.values << values.at(i);
    }
    if (columns.isEmpty())
        return std::nullopt;
    statement.text = QStringLiteral("INSERT INTO ") + m_target + QStringLiteral(" (") + columns.join(QLatin1String(", "))
        + QStringLiteral(") values (") + placeholders.join(QLatin1String(", ")) + QLatin1Char(')');
    return statement;
}

std::optional<TKelStatement> TKelUpdateGenerator::update(const QVariantList& oldValues, const QVariantList& newValues) const
{
    QStringList assignments;
    TKelStatement statement;
    for (int i = 0; i < m_dataset.FieldCount(); ++i) {
        if (!writable(i) || sameValue(oldValues.at(i), newValues.at(i)))
            continue;
        // An empty new value is written as a literal null, so no placeholder and no bound value
        // are added for it.
        if (isEmptyValue(newValues.at(i))) {
            assignments << m_dataset.Field(i).name + QStringLiteral(" = null");
        } else {
            assignments << m_dataset.Field(i).name + QStringLiteral(" = ?");
            statement.values << newValues.at(i);
        }
    }
    if (assignments.isEmpty())
        return std::nullopt;
    // whereClause appends its values after the SET values, which matches the order of the
    // placeholders in the text.
    statement.text = QStringLiteral("UPDATE ") + m_target + QStringLiteral(" SET ") + assignments.join(QLatin1String(", "))
        + whereClause(oldValues, statement.values);
    return statement;
}

TKelStatement TKelUpdateGenerator::remove(const QVariantList& oldValues) const
{
    TKelStatement statement;
    statement.text = QStringLiteral("delete from  ") + m_target + whereClause(oldValues, statement.values);
    return statement;
}

QVariant TKelUpdateGenerator::keyValue(const QVariantList& oldValues) const
{
    const int key = m_dataset.FieldIndex(m_dataset.KeyField);
    if (key < 0)
        throw EKelError(QStringLiteral("Field '%1' not found").arg(m_dataset.KeyField));
    const QVariant value = oldValues.at(key);
    // A quoted key is compared as text; otherwise the value keeps its type.
    return m_dataset.QuoteKey ? QVariant(TKelSet::displayText(value, m_dataset.Field(key).kind)) : value;
}

QString TKelUpdateGenerator::whereClause(const QVariantList& oldValues, QVariantList& values) const
{
    if (m_dataset.usesKeyGenerator()) {
        // With a key generator only the key's original value is bound, so the other columns may
        // differ from what was read.
        values << keyValue(oldValues);
        return QStringLiteral(" where ") + m_dataset.KeyField + QStringLiteral(" = ?");
    }
    QStringList conditions;
    for (int i = 0; i < m_dataset.FieldCount(); ++i) {
        // Blob columns take no part in the match.
        if (!writable(i) || m_dataset.Field(i).kind == TKelFieldKind::Blob)
            continue;
        // A null original is matched with "is null", because "= ?" bound to null matches no row in
        // SQL.
        if (oldValues.at(i).isNull()) {
            conditions << m_dataset.Field(i).name + QStringLiteral(" is null");
        } else {
            conditions << m_dataset.Field(i).name + QStringLiteral(" = ?");
            values << oldValues.at(i);
        }
    }
    return QStringLiteral(" where ") + conditions.join(QLatin1String(" and "));
}
