#pragma once
// A document template as the designer edits it: window caption, header, data table, input fields and
// one optional detail grid; written to and read from the definition JSON the template window and the
// installer read, and checked for what a template may not hold before anything is written.
#include "base/KelErrorU.h"

#include <QList>
#include <QString>

#include <optional>

// Where in the designer a refused value sits, so the refusal can be shown at that value.
enum class TDesignPart {
    Caption,
    Table,
    FieldLabel,
    FieldColumn,
    FieldKind,
    GridTable,
    GridColumnLabel,
    GridColumnName
};

struct TDesignProblem {
    TDesignPart part = TDesignPart::Caption;
    int row = -1; // the field or grid column; -1 for the window's own values
    QString message;
};

// A refusal of a design: the problem says where, the message says why (Arabic).
class ETemplateDesignError : public EKelError {
public:
    explicit ETemplateDesignError(const TDesignProblem& problem) : EKelError(problem.message), Problem(problem) {}
    TDesignProblem Problem;
};

struct TTemplateDesignField {
    QString label;
    QString kind = QStringLiteral("singlelinetext"); // "singlelinetext", "date" or "number"
    QString column;
    bool operator==(const TTemplateDesignField&) const = default;
};

struct TTemplateDesignColumn {
    QString label;
    QString column;
    bool operator==(const TTemplateDesignColumn&) const = default;
};

struct TTemplateDesignGrid {
    QString table;
    QString label;
    QList<TTemplateDesignColumn> columns;
    bool operator==(const TTemplateDesignGrid&) const = default;
};

struct TTemplateDesign {
    QString caption;
    QString header;
    QString table;
    QList<TTemplateDesignField> fields;
    std::optional<TTemplateDesignGrid> grid;
    bool operator==(const TTemplateDesign&) const = default;

    // The definition JSON: the window element first, then the input fields in order, then the grid.
    QString ToJson() const;
    // Reads a definition (input fields of the three kinds and the first grid); throws EKelError for a
    // text that is not a JSON object with "ctrls".
    static TTemplateDesign FromJson(const QString& json);
    // The first value the design may not hold, in the order the designer shows them: empty labels,
    // names that are not plain identifiers or are reserved, a name used twice in one table.
    std::optional<TDesignProblem> FirstProblem() const;
};

namespace KelTemplateDesign {
// The field kinds the template window builds inputs for.
const QStringList& Kinds();
// The kind a column of this database type holds ("DATE", "timestamp", "NUMERIC", "VARCHAR(4000)"…).
QString KindOfColumnType(const QString& sqlType);
// A plain identifier spelled from an Arabic (or Latin) text: letters transliterated, spaces and other
// marks as one underscore, upper case, cut to fit `prefix` within 30 characters; `fallback` when
// nothing of the text is left.
QString Transliterate(const QString& text, const QString& prefix, const QString& fallback);
} // namespace KelTemplateDesign
