/*
 * Turns a template's JSON text into a TKelTemplateDefinition. Element 0 of "ctrls" gives the
 * window caption and main table, each input element becomes a typed field of that table, and at
 * most one "grid" element becomes the detail table with its columns. Every table and column name
 * passes KelCheckIdentifier. A TColumnSet per table refuses a column used twice, ignoring case,
 * and this includes the table's own key columns. readFile supplies the text from disk, with the
 * encoding chosen by byte-order mark.
 */
#include "archive/TemplateDefinitionU.h"

#include "db/KelErrorsU.h"
#include "db/KelIdentifierU.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>

namespace {
// Members are read as text whatever their JSON type; a missing one is empty.
QString textOf(const QJsonObject& object, const QString& member)
{
    const QJsonValue value = object.value(member);
    // A JSON number 12 gives "12"; a missing member converts from a null variant to an empty
    // string, which KelCheckIdentifier then refuses as a name.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// Only "date" and "number" get their own SQL types; every other kind, including the empty kind
// passed for grid columns, becomes VARCHAR(4000).
QString sqlTypeOf(const QString& ctrlType)
{
    if (ctrlType == QLatin1String("date"))
        return QStringLiteral("DATE");
    if (ctrlType == QLatin1String("number"))
        return QStringLiteral("NUMERIC");
    return QStringLiteral("VARCHAR(4000)");
}

bool isInputField(const QString& ctrlType)
{
    return ctrlType == QLatin1String("singlelinetext") || ctrlType == QLatin1String("date")
        || ctrlType == QLatin1String("number");
}

// Columns of one table: each checked and used once (ID and MASTERID are the table's own).
class TColumnSet {
public:
    // The table's own columns are entered in upper case up front, so a field bound to "id" is
    // refused as a duplicate.
    TColumnSet(const QString& table, const QStringList& ownColumns) : m_table(table)
    {
        for (const QString& column : ownColumns)
            m_used.insert(column.toUpper());
    }
    void add(const QString& column, const QString& what)
    {
        // The name is checked before the duplicate test, so a bad name is reported as bad rather
        // than as a repeat.
        KelCheckIdentifier(column, what);
        if (m_used.contains(column.toUpper()))
            throw EKelError(QStringLiteral("العمود \"%1\" (%2) مكرر في الجدول \"%3\"").arg(column, what, m_table));
        m_used.insert(column.toUpper());
    }

private:
    QString m_table;
    QSet<QString> m_used;
};

TKelTemplateGrid readGrid(const QJsonObject& properties, int index)
{
    TKelTemplateGrid grid;
    grid.table = textOf(properties, QStringLiteral("BindTo"));
    grid.caption = textOf(properties, QStringLiteral("Label"));
    KelCheckIdentifier(grid.table, QStringLiteral("BindTo of grid element %1").arg(index));
    // A detail table owns both ID and MASTERID, and no grid column may reuse either.
    TColumnSet columns(grid.table, {QStringLiteral("ID"), QStringLiteral("MASTERID")});
    const QJsonArray dataColumns = properties.value(QStringLiteral("DataColumns")).toArray();
    for (qsizetype i = 0; i < dataColumns.size(); ++i) {
        const QJsonObject column = dataColumns.at(i).toObject();
        TKelTemplateField field{textOf(column, QStringLiteral("bindto")), textOf(column, QStringLiteral("label")),
                                sqlTypeOf(QString())};
        columns.add(field.column, QStringLiteral("bindto of DataColumns %1 of grid element %2").arg(i).arg(index));
        grid.columns << field;
    }
    return grid;
}
} // namespace

TKelTemplateDefinition TKelTemplateDefinition::parse(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw EKelError(QStringLiteral("تعريف النموذج ليس نص JSON صالحاً: %1 (الموضع %2)")
                            .arg(error.errorString()).arg(error.offset));
    // A missing or non-array "ctrls" reads as empty and is refused the same way.
    const QJsonArray ctrls = document.object().value(QStringLiteral("ctrls")).toArray();
    if (ctrls.isEmpty())
        throw EKelError(QStringLiteral("تعريف النموذج لا يحوي المصفوفة \"ctrls\""));

    TKelTemplateDefinition definition;
    definition.text = text;
    // Element 0 is read as the window, yet the loop below still starts at 0, so its CtrlType is
    // treated like any other element's.
    const QJsonObject window = ctrls.at(0).toObject().value(QStringLiteral("Properties")).toObject();
    definition.caption = textOf(window, QStringLiteral("Caption"));
    definition.table = textOf(window, QStringLiteral("TableName"));
    KelCheckIdentifier(definition.table, QStringLiteral("TableName"));

    TColumnSet columns(definition.table, {QStringLiteral("ID")});
    for (qsizetype i = 0; i < ctrls.size(); ++i) {
        const QJsonObject ctrl = ctrls.at(i).toObject();
        const QString ctrlType = textOf(ctrl, QStringLiteral("CtrlType"));
        const QJsonObject properties = ctrl.value(QStringLiteral("Properties")).toObject();
        if (isInputField(ctrlType)) {
            TKelTemplateField field{textOf(properties, QStringLiteral("BindTo")), textOf(properties, QStringLiteral("Label")),
                                    sqlTypeOf(ctrlType)};
            columns.add(field.column, QStringLiteral("BindTo of element %1").arg(i));
            definition.fields << field;
        } else if (ctrlType == QLatin1String("grid")) {
            // Only one detail table is allowed per template, so a second grid is refused and the
            // message names its index.
            if (definition.grid)
                throw EKelError(QStringLiteral("تعريف النموذج يحوي أكثر من عنصر \"grid\" (العنصر %1)، والنموذج يعرض جدولاً تفصيلياً واحداً")
                                    .arg(i));
            definition.grid = readGrid(properties, int(i));
            // The grid's whole element is kept as compact JSON, which the installer stores as the
            // detail template's text.
            definition.grid->json = QString::fromUtf8(QJsonDocument(ctrl).toJson(QJsonDocument::Compact));
            // The names are compared without case, because both tables are created in the same
            // schema.
            if (definition.grid->table.compare(definition.table, Qt::CaseInsensitive) == 0)
                throw EKelError(QStringLiteral("الجدول التفصيلي \"%1\" يحمل اسم الجدول الرئيسي").arg(definition.grid->table));
        }
    }
    return definition;
}

QString TKelTemplateDefinition::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("لا يمكن قراءة ملف تعريف النموذج \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // encodingForData looks for a byte-order mark; when it finds none it yields no value, and
    // UTF-8 is used.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}
