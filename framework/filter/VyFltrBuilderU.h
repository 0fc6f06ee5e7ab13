#pragma once
// What the filter panel composes: the where text of its condition rows and
// the order text of its sort choices.  Field names come only from the grid's
// own columns; every value is a bound parameter, checked against its
// column's kind before any query runs.
#include "core/KelSetU.h"
#include "db/KelSqlFragmentU.h"

#include <QList>
#include <QVariantMap>

struct TSqlOperation {
    QString Code;
    QString Caption;
    int ValueCount = 1;
};

// A grid column as the panel sees it.
struct TKelFilterColumn {
    QString FieldName;
    QString Caption;
    TKelFieldKind DataType = TKelFieldKind::Text;
    bool Visible = true;
};

struct Tfilterfield {
    QString FieldName;
    QString Caption;
    TKelFieldKind DataType = TKelFieldKind::Text;
};

struct TOrderfield {
    QString FieldName;
    QString Caption;
    TKelFieldKind DataType = TKelFieldKind::Text;
    bool Ascending = true;
};

// One condition row of the panel, as typed or picked.
struct TKelFilterRow {
    QString FieldCaption;
    QString OpCaption;
    QString V1;
    QString V2;
};

class TKelFilterBuilder {
public:
    static const QList<TSqlOperation>& Operations();
    static bool IsFilterable(TKelFieldKind kind);

    // Takes the grid's columns: every visible, filterable one is offered for
    // conditions and, ascending then descending, for sorting.
    void BindColumns(const QList<TKelFilterColumn>& columns);
    const QList<Tfilterfield>& Fields() const { return m_fields; }
    const QList<TOrderfield>& Orders() const { return m_orders; }

    // " 1=1 " and one " and " condition per row whose captions match a
    // column and an operator (a row that matches neither adds nothing).
    // Throws EKelError for a value that does not suit its column.
    TKelSqlFragment BuildWhere(const QList<TKelFilterRow>& rows, const TKelDialect& dialect) const;
    // The sort choices named by the three boxes; the second and third count
    // only after the one before them, and a text that names no choice adds nothing.
    QString BuildOrder(const QString& first, const QString& second, const QString& third) const;

private:
    QVariant literal(const QString& value, int patternKind, TKelFieldKind kind) const;

    QList<Tfilterfield> m_fields;
    QList<TOrderfield> m_orders;
};
