/*
 * Turns the filter panel's condition rows into a parameterised where fragment, and its sort-box
 * choices into an order list. BindColumns must run first: it fills m_fields and m_orders, and
 * BuildWhere and BuildOrder resolve captions only against those lists, so an unbound builder
 * yields " 1=1 " and an empty order. For each row, the operator caption is looked up in the static
 * Operations table and its code picks a pattern kind. literal then turns the typed text into the
 * bound value, wrapping text patterns with % and parsing every other kind through TKelSet.
 */
#include "framework/filter/VyFltrBuilderU.h"

#include "db/KelErrorsU.h"
#include "db/KelIdentifierU.h"
#include "db/KelTextLimitsU.h"

namespace {
// Plain stands for every operator code not named here, including the comparisons, BETWEEN and the
// two IS NULL codes.
enum PatternKind { Plain = 0, Include = 1, StartWith = 2, EndWith = 3, NotInclude = 4 };

int patternKindOf(const QString& code)
{
    if (code == QLatin1String("INCLUDE"))
        return Include;
    if (code == QLatin1String("STARTWITH"))
        return StartWith;
    if (code == QLatin1String("ENDWITH"))
        return EndWith;
    if (code == QLatin1String("NOT LIKE"))
        return NotInclude;
    return Plain;
}

// Linear search by exact caption in which the first match wins, so a duplicate caption shadows
// later ones; the pointer is valid only while the list stays unchanged.
template <typename T> const T* byCaption(const QList<T>& list, const QString& caption)
{
    for (const T& item : list)
        if (item.Caption == caption)
            return &item;
    return nullptr;
}
} // namespace

const QList<TSqlOperation>& TKelFilterBuilder::Operations()
{
    // Each entry holds the code, the caption shown in the panel and the value count: 0 adds no
    // placeholder, 1 binds one value and 2 binds a low and a high value.
    static const QList<TSqlOperation> operations = {
        {QStringLiteral("="), QStringLiteral("يساوي"), 1},
        {QStringLiteral("INCLUDE"), QStringLiteral("يتضمن"), 1},
        {QStringLiteral("NOT LIKE"), QStringLiteral("لا يتضمن"), 1},
        {QStringLiteral("STARTWITH"), QStringLiteral("يبدأ بـ"), 1},
        {QStringLiteral("ENDWITH"), QStringLiteral("ينتهي بـ"), 1},
        {QStringLiteral(">"), QStringLiteral("أكبر من"), 1},
        {QStringLiteral(">="), QStringLiteral("أكبر أو يساوي"), 1},
        {QStringLiteral("<="), QStringLiteral("أصغر أو يساوي"), 1},
        {QStringLiteral("<"), QStringLiteral("أصغر من"), 1},
        {QStringLiteral("BETWEEN"), QStringLiteral("بين"), 2},
        {QStringLiteral("IS NULL"), QStringLiteral("هو فارغ"), 0},
        {QStringLiteral("IS NOT NULL"), QStringLiteral("ليس فارغ"), 0},
    };
    return operations;
}

bool TKelFilterBuilder::IsFilterable(TKelFieldKind kind)
{
    return kind != TKelFieldKind::Boolean && kind != TKelFieldKind::Blob;
}

void TKelFilterBuilder::BindColumns(const QList<TKelFilterColumn>& columns)
{
    // Rebinding replaces the previous columns entirely; nothing is kept from an earlier call.
    m_fields.clear();
    m_orders.clear();
    for (const TKelFilterColumn& column : columns) {
        // Only names that are plain identifiers can stand in SQL unquoted on both backends.
        if (!column.Visible || !IsFilterable(column.DataType) || !KelIsPlainIdentifier(column.FieldName))
            continue;
        m_fields.append({column.FieldName, column.Caption, column.DataType});
        // Each column gives two sort choices whose captions are its caption plus a suffix;
        // BuildOrder finds them only by that exact caption.
        m_orders.append({column.FieldName, column.Caption + QStringLiteral(" ...تصاعدي"), column.DataType, true});
        m_orders.append({column.FieldName, column.Caption + QStringLiteral(" ...ننازلي"), column.DataType, false});
    }
}

QVariant TKelFilterBuilder::literal(const QString& value, int patternKind, TKelFieldKind kind) const
{
    if (kind == TKelFieldKind::Text) {
        // Escaping comes before the wildcards are added, so a % or _ typed by the user matches
        // itself; for example, StartWith on "a_b" binds the escaped text followed by %.
        const QString typed = TKelDialect::escapeLikeText(value);
        switch (patternKind) {
        case Include:
        case NotInclude:
            return QLatin1Char('%') + typed + QLatin1Char('%');
        case StartWith:
            return typed + QLatin1Char('%');
        case EndWith:
            return QLatin1Char('%') + typed;
        default:
            // Plain text is bound as typed because its operator is not a LIKE.
            return value;
        }
    }
    // Non-text values are parsed to their kind here, so a bad number or date throws while the
    // where text is built, before any query runs.
    if (value.trimmed().isEmpty()) // an empty number or date compares with nothing
        throw EKelError(TKelSet::invalidValueMessage(value, kind));
    return TKelSet::parseText(value, kind);
}

TKelSqlFragment TKelFilterBuilder::BuildWhere(const QList<TKelFilterRow>& rows, const TKelDialect& dialect) const
{
    TKelSqlFragment where;
    where.text = QStringLiteral(" 1=1 ");
    // Placeholders are numbered by how many values are already bound, across all rows: the first
    // value gets :kelf1 and the second gets :kelf2.
    auto bind = [&where](const QVariant& value) {
        const QString name = QStringLiteral("kelf%1").arg(where.values.size() + 1);
        where.values.insert(name, value);
        return QLatin1Char(':') + name;
    };
    for (const TKelFilterRow& row : rows) {
        const Tfilterfield* field = byCaption(m_fields, row.FieldCaption);
        const TSqlOperation* operation = byCaption(Operations(), row.OpCaption);
        if (!field || !operation)
            continue;
        // Both values are length-checked even when the operator uses fewer of them.
        KelTextLimits::check(row.V1, field->Caption, KelTextLimits::SearchText);
        KelTextLimits::check(row.V2, field->Caption, KelTextLimits::SearchText);
        const int kind = patternKindOf(operation->Code);
        const bool pattern = field->DataType == TKelFieldKind::Text && kind != Plain;
        QString op = operation->Code;
        // On a non-text column a pattern operator becomes an exact comparison: INCLUDE, STARTWITH
        // and ENDWITH become =, and NOT LIKE becomes <>, while literal parses the value as its
        // kind.
        if (kind == Include || kind == StartWith || kind == EndWith)
            op = pattern ? dialect.caseInsensitiveLike() : QStringLiteral("=");
        else if (kind == NotInclude)
            op = pattern ? QStringLiteral("NOT ") + dialect.caseInsensitiveLike() : QStringLiteral("<>");
        QString condition = field->FieldName + QLatin1Char(' ') + op;
        // A count of 0, as for IS NULL, leaves just the field and operator, such as "PRICE IS
        // NULL".
        if (operation->ValueCount == 1) {
            condition += QLatin1Char(' ') + bind(literal(row.V1, kind, field->DataType));
            // The escape clause goes only on LIKE conditions, matching the escaping literal
            // applied.
            if (pattern)
                condition += TKelDialect::likeEscape();
        } else if (operation->ValueCount == 2) {
            // Bound one after the other: the placeholders keep the values' order.
            const QString low = bind(literal(row.V1, Plain, field->DataType));
            const QString high = bind(literal(row.V2, Plain, field->DataType));
            condition += QLatin1Char(' ') + low + QStringLiteral(" and ") + high;
        }
        where.text += QStringLiteral(" and ") + condition;
    }
    return where;
}

QString TKelFilterBuilder::BuildOrder(const QString& first, const QString& second, const QString& third) const
{
    QStringList terms;
    // For example, first "" and second naming a choice gives an empty result, because the loop
    // stops at the first blank box.
    for (const QString& text : {first, second, third}) {
        if (text.isEmpty())
            break;
        if (const TOrderfield* order = byCaption(m_orders, text))
            terms << order->FieldName + (order->Ascending ? QStringLiteral(" asc") : QStringLiteral(" desc"));
    }
    // The terms are joined with commas and have no "order by" prefix; the result is empty when
    // nothing matched.
    return terms.join(QLatin1Char(','));
}
