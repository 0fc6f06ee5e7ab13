/*
 * Converts a TTemplateDesign to and from the definition JSON, whose "ctrls" array holds the window
 * element first, then one element per input field, then at most one grid. FromJson reads the
 * window's values from the first element whatever its type, keeps fields of the kinds in Kinds()
 * and only the first grid, and skips anything else. FirstProblem checks the same structure in
 * designer order and stops at the first refusal, using designNameRefusal for identifier rules and
 * TDesignColumnNames for reserved and repeated names within each table. The namespace helpers map
 * database column types to kinds and spell table names from captions.
 */
#include "archive/templates/TemplateDesignU.h"

#include "db/KelIdentifierU.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
const QString CtrlType = QStringLiteral("CtrlType");
const QString Properties = QStringLiteral("Properties");
const QString BindTo = QStringLiteral("BindTo");
const QString Label = QStringLiteral("Label");
const QString GridKind = QStringLiteral("grid");

QJsonObject designCtrl(const QString& type, const QJsonObject& properties)
{
    return QJsonObject {{CtrlType, type}, {Properties, properties}};
}

// Non-string values are read through their variant, so a number stored as 5 comes back as "5"
// rather than empty.
QString designText(const QJsonObject& object, const QString& member)
{
    const QJsonValue value = object.value(member);
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// The refusal of a name that cannot stand unquoted in SQL, in the identifier rule's own words.
std::optional<QString> designNameRefusal(const QString& name, const QString& what)
{
    // The empty case gets its own message before KelCheckIdentifier runs; any EKelError from that
    // check becomes the returned message instead of propagating.
    if (name.isEmpty())
        return QStringLiteral("%1 فارغ").arg(what);
    try {
        KelCheckIdentifier(name, what);
    } catch (const EKelError& error) {
        return error.message();
    }
    return std::nullopt;
}

// Names of one table: each plain and used once; `own` are the table's key columns.
class TDesignColumnNames {
public:
    // Names are compared in upper case, so "Amount" and "AMOUNT" count as one name.
    explicit TDesignColumnNames(const QStringList& own)
    {
        for (const QString& column : own)
            m_own.insert(column.toUpper());
    }
    // Reserved names are checked before repeats, and only an accepted name is recorded, so a
    // refused name never makes a later one count as a repeat.
    std::optional<QString> refusal(const QString& column)
    {
        if (std::optional<QString> refused = designNameRefusal(column, QStringLiteral("اسم العمود")))
            return refused;
        const QString key = column.toUpper();
        if (m_own.contains(key))
            return QStringLiteral("اسم العمود \"%1\" محجوز لمفتاح الجدول").arg(column);
        if (m_used.contains(key))
            return QStringLiteral("اسم العمود \"%1\" مكرر").arg(column);
        m_used.insert(key);
        return std::nullopt;
    }

private:
    QSet<QString> m_own;
    QSet<QString> m_used;
};

// Built once on first use and shared by every Transliterate call.
const QHash<QChar, QString>& arabicLetters()
{
    static const QHash<QChar, QString> letters {
        {u'ا', "A"},  {u'أ', "A"},  {u'إ', "I"},  {u'آ', "A"}, {u'ء', ""},   {u'ؤ', "W"}, {u'ئ', "Y"},  {u'ب', "B"},
        {u'ت', "T"},  {u'ث', "TH"}, {u'ج', "J"},  {u'ح', "H"}, {u'خ', "KH"}, {u'د', "D"}, {u'ذ', "DH"}, {u'ر', "R"},
        {u'ز', "Z"},  {u'س', "S"},  {u'ش', "SH"}, {u'ص', "S"}, {u'ض', "D"},  {u'ط', "T"}, {u'ظ', "Z"},  {u'ع', "A"},
        {u'غ', "GH"}, {u'ف', "F"},  {u'ق', "Q"},  {u'ك', "K"}, {u'ل', "L"},  {u'م', "M"}, {u'ن', "N"},  {u'ه', "H"},
        {u'ة', "A"},  {u'و', "W"},  {u'ي', "Y"},  {u'ى', "A"}};
    return letters;
}
} // namespace

QString TTemplateDesign::ToJson() const
{
    // The form element carries caption, table and header and is written even when they are empty,
    // so FromJson finds it at index 0.
    QJsonArray ctrls {
        designCtrl(QStringLiteral("form"),
                   {{QStringLiteral("Caption"), caption}, {QStringLiteral("TableName"), table}, {Label, header}})};
    for (const TTemplateDesignField& field : fields)
        ctrls.append(designCtrl(field.kind, {{Label, field.label}, {BindTo, field.column}}));
    if (grid) {
        QJsonArray columns;
        // Grid columns use the lower-case keys "label" and "bindto", which FromJson reads back
        // under the same names.
        for (const TTemplateDesignColumn& column : grid->columns)
            columns.append(
                QJsonObject {{QStringLiteral("label"), column.label}, {QStringLiteral("bindto"), column.column}});
        ctrls.append(designCtrl(
            GridKind, {{Label, grid->label}, {BindTo, grid->table}, {QStringLiteral("DataColumns"), columns}}));
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject {{QStringLiteral("ctrls"), ctrls}}).toJson(QJsonDocument::Indented));
}

TTemplateDesign TTemplateDesign::FromJson(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    const QJsonArray ctrls = document.object().value(QStringLiteral("ctrls")).toArray();
    // A parse failure leaves a null document whose ctrls array is empty, so both cases fail the
    // same check.
    if (error.error != QJsonParseError::NoError || ctrls.isEmpty())
        throw EKelError(QStringLiteral("تعريف النموذج ليس نص JSON يحوي المصفوفة \"ctrls\""));
    TTemplateDesign design;
    const QJsonObject window = ctrls.at(0).toObject().value(Properties).toObject();
    design.caption = designText(window, QStringLiteral("Caption"));
    design.table = designText(window, QStringLiteral("TableName"));
    design.header = designText(window, Label);
    // The window element written by ToJson has type "form", which is neither a field kind nor the
    // grid, so the loop from index 0 adds nothing for it.
    for (const QJsonValue& value : ctrls) {
        const QJsonObject ctrl = value.toObject();
        const QString kind = designText(ctrl, CtrlType);
        const QJsonObject properties = ctrl.value(Properties).toObject();
        if (KelTemplateDesign::Kinds().contains(kind)) {
            design.fields.append({designText(properties, Label), kind, designText(properties, BindTo)});
        } else if (kind == GridKind && !design.grid) {
            TTemplateDesignGrid grid {designText(properties, BindTo), designText(properties, Label), {}};
            for (const QJsonValue& column : properties.value(QStringLiteral("DataColumns")).toArray())
                grid.columns.append({designText(column.toObject(), QStringLiteral("label")),
                                     designText(column.toObject(), QStringLiteral("bindto"))});
            design.grid = grid;
        }
    }
    return design;
}

std::optional<TDesignProblem> TTemplateDesign::FirstProblem() const
{
    if (caption.trimmed().isEmpty())
        return TDesignProblem {TDesignPart::Caption, -1, QStringLiteral("عنوان النموذج فارغ")};
    if (std::optional<QString> refused = designNameRefusal(table, QStringLiteral("اسم جدول البيانات")))
        return TDesignProblem {TDesignPart::Table, -1, *refused};
    // ID is reserved in the main table, and ID and MASTERID in the grid table; each table has its
    // own name set, so one column name may appear once in each.
    TDesignColumnNames columns({QStringLiteral("ID")});
    for (int row = 0; row < fields.size(); ++row) {
        const TTemplateDesignField& field = fields.at(row);
        if (field.label.trimmed().isEmpty())
            return TDesignProblem {TDesignPart::FieldLabel, row, QStringLiteral("عنوان الحقل فارغ")};
        if (!KelTemplateDesign::Kinds().contains(field.kind))
            return TDesignProblem {TDesignPart::FieldKind, row,
                                   QStringLiteral("نوع الحقل \"%1\" غير معروف").arg(field.kind)};
        if (std::optional<QString> refused = columns.refusal(field.column))
            return TDesignProblem {TDesignPart::FieldColumn, row, *refused};
    }
    // Without a grid the checks end here; grid columns have no kind to check.
    if (!grid)
        return std::nullopt;
    if (std::optional<QString> refused = designNameRefusal(grid->table, QStringLiteral("اسم الجدول التفصيلي")))
        return TDesignProblem {TDesignPart::GridTable, -1, *refused};
    // Names differing only in case are refused as the same table.
    if (grid->table.compare(table, Qt::CaseInsensitive) == 0)
        return TDesignProblem {TDesignPart::GridTable, -1,
                               QStringLiteral("الجدول التفصيلي \"%1\" يحمل اسم الجدول الرئيسي").arg(grid->table)};
    TDesignColumnNames gridColumns({QStringLiteral("ID"), QStringLiteral("MASTERID")});
    for (int row = 0; row < grid->columns.size(); ++row) {
        const TTemplateDesignColumn& column = grid->columns.at(row);
        if (column.label.trimmed().isEmpty())
            return TDesignProblem {TDesignPart::GridColumnLabel, row, QStringLiteral("عنوان العمود فارغ")};
        if (std::optional<QString> refused = gridColumns.refusal(column.column))
            return TDesignProblem {TDesignPart::GridColumnName, row, *refused};
    }
    return std::nullopt;
}

namespace KelTemplateDesign {
const QStringList& Kinds()
{
    static const QStringList kinds {QStringLiteral("singlelinetext"), QStringLiteral("date"), QStringLiteral("number")};
    return kinds;
}

QString KindOfColumnType(const QString& sqlType)
{
    // Date and time are tested first, so "timestamp" is a date. Example: "INTEGER" contains "int"
    // and gives number; "VARCHAR(4000)" matches neither group and gives singlelinetext.
    const QString type = sqlType.toLower();
    if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time")))
        return QStringLiteral("date");
    if (type.contains(QLatin1String("numeric")) || type.contains(QLatin1String("int"))
        || type.contains(QLatin1String("real")) || type.contains(QLatin1String("double")))
        return QStringLiteral("number");
    return QStringLiteral("singlelinetext");
}

QString Transliterate(const QString& text, const QString& prefix, const QString& fallback)
{
    QString spelled;
    // Example with prefix "TPL_": "Sales report 2" spells SALES, one underscore for the space,
    // REPORT, one underscore, 2, giving "TPL_SALES_REPORT_2". Letters in the table map to their
    // Latin spellings, ASCII letters and digits are upper-cased, and any other run of characters
    // becomes a single underscore; combining marks add nothing.
    for (const QChar c : text) {
        if (arabicLetters().contains(c))
            spelled += arabicLetters().value(c);
        else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            spelled += c.toUpper();
        else if (!spelled.endsWith(u'_') && !c.isMark()) // diacritics join their letter
            spelled += u'_';
    }
    // Runs are already collapsed, so at most one leading underscore remains to drop; trailing ones
    // are chopped.
    spelled = spelled.mid(spelled.startsWith(u'_') ? 1 : 0);
    while (spelled.endsWith(u'_'))
        spelled.chop(1);
    if (spelled.isEmpty())
        return fallback;
    QString name = prefix + spelled;
    // Reached with a prefix that does not start with a letter, such as an empty one: "7 days"
    // spells "7_DAYS" and becomes "F_7_DAYS".
    if (!name.front().isLetter())
        name.prepend(QStringLiteral("F_"));
    // Cutting to 30 characters can leave an underscore at the end, which is chopped again before
    // the final identifier check.
    name = name.left(30);
    while (name.endsWith(u'_'))
        name.chop(1);
    return KelIsPlainIdentifier(name) ? name : fallback;
}
} // namespace KelTemplateDesign
