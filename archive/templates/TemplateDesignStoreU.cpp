/*
 * Writes designs and template definitions to the archive database. Save checks the design, parses
 * its JSON into the definition the installer uses, and within one transaction creates each table
 * whose name is free or extends the tables the edited template's lineage already owns, then
 * inserts the template rows. Extending adds missing columns and remakes a column whose kind
 * changed only while it holds no data. Assign and Retire change template rows in their own
 * transactions, Export and Import move definition text through files, and ProposeTable finds a
 * free table name.
 */
#include "archive/templates/TemplateDesignStoreU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "db/KelErrorsU.h"

#include <QFile>
#include <QSaveFile>

namespace {
// Compared without case, so "tpl_a" in the lineage owns a definition naming "TPL_A".
bool designOwnsTable(const QStringList& owned, const QString& table)
{
    return owned.contains(table, Qt::CaseInsensitive);
}

// Row -1 marks a refusal of a table-level value rather than of one field or column.
[[noreturn]] void refuseDesign(TDesignPart part, int row, const QString& message)
{
    throw ETemplateDesignError(TDesignProblem {part, row, message});
}
} // namespace

qlonglong TTemplateDesignStore::Save(const TTemplateDesign& design, const QVariant& project, const QString& edited)
{
    // Checked before any database access, so an invalid design never opens the transaction.
    if (const std::optional<TDesignProblem> problem = design.FirstProblem())
        throw ETemplateDesignError(*problem);
    const TKelTemplateDefinition definition = TKelTemplateDefinition::parse(design.ToJson());
    // For a new template or a copy the owned list is empty, so every table name already in use is
    // refused instead of extended.
    const QStringList owned =
        edited.isEmpty() ? QStringList() : KelArchiveStore::templateLineageTables(m_connection, edited.toLongLong());
    // extendTable reads kinds.at(row) beside the definition's field at the same row, so this list
    // keeps the order of design.fields.
    QStringList fieldKinds;
    for (const TTemplateDesignField& field : design.fields)
        fieldKinds << field.kind;

    TKelTransaction transaction(m_connection);
    TKelTemplateInstaller installer(m_connection);
    installer.refuseUnstorableLabels(definition);
    prepareTable(
        definition.table, designOwnsTable(owned, definition.table), TDesignPart::Table,
        [&] { installer.createMainTable(definition); }, definition.fields, fieldKinds, TDesignPart::FieldColumn);
    if (definition.grid) {
        const TKelTemplateGrid& grid = *definition.grid;
        const bool ownsGrid = designOwnsTable(owned, grid.table);
        // An unowned grid table is refused also when its master index name is already taken, even
        // if the table name itself is free.
        if (!ownsGrid
            && KelArchiveStore::objectExists(m_connection, TKelTemplateInstaller::MasterIndexName(grid.table)))
            refuseDesign(TDesignPart::GridTable, -1,
                         QStringLiteral("الاسم \"%1\" مستعمل في قاعدة البيانات")
                             .arg(TKelTemplateInstaller::MasterIndexName(grid.table)));
        // Grid columns carry no kind in the design, so each is compared as singlelinetext.
        prepareTable(
            grid.table, ownsGrid, TDesignPart::GridTable, [&] { installer.createGridTable(grid); }, grid.columns,
            QStringList(grid.columns.size(), QStringLiteral("singlelinetext")), TDesignPart::GridColumnName);
    }
    // The new template row's key; commit is reached only when every step before it returned
    // without throwing.
    const qlonglong key = installer.insertRows(definition, project);
    transaction.commit();
    return key;
}

void TTemplateDesignStore::prepareTable(const QString& table, bool owned, TDesignPart part,
                                        const std::function<void()>& create, const QList<TKelTemplateField>& fields,
                                        const QStringList& kinds, TDesignPart fieldPart)
{
    // An owned table is extended without an existence check; any other name must be free before
    // create runs.
    if (owned) {
        extendTable(table, fields, kinds, fieldPart);
        return;
    }
    if (KelArchiveStore::objectExists(m_connection, table))
        refuseDesign(part, -1, QStringLiteral("الاسم \"%1\" مستعمل لجدول آخر في قاعدة البيانات").arg(table));
    create();
}

void TTemplateDesignStore::extendTable(const QString& table, const QList<TKelTemplateField>& fields,
                                       const QStringList& kinds, TDesignPart fieldPart)
{
    // The types map is searched with the upper-cased column name, and columns no field names are
    // left untouched. Example: an existing AMOUNT of type VARCHAR(4000) reads as singlelinetext; a
    // field now of kind number differs, so the column is refused if any row holds a non-empty
    // value, otherwise dropped and added again with the field's sqlType.
    const QHash<QString, QString> types = KelArchiveStore::columnTypes(m_connection, table);
    for (int row = 0; row < fields.size(); ++row) {
        const TKelTemplateField& field = fields.at(row);
        const auto type = types.constFind(field.column.toUpper());
        if (type == types.cend()) {
            addColumn(table, field);
            continue;
        }
        if (KelTemplateDesign::KindOfColumnType(*type) == kinds.at(row))
            continue;
        // A main-table refusal points at the field's kind, since the kind is what changed; grid
        // refusals keep GridColumnName.
        if (columnHoldsData(table, field.column))
            refuseDesign(fieldPart == TDesignPart::FieldColumn ? TDesignPart::FieldKind : fieldPart, row,
                         QStringLiteral("العمود \"%1\" يحوي بيانات من نوع آخر، فلا يتغير نوع الحقل").arg(field.column));
        // An empty column takes the new kind: made again with its new type.
        m_connection.exec(QStringLiteral("ALTER TABLE {archive}.%1 DROP COLUMN %2").arg(table, field.column));
        addColumn(table, field);
    }
}

// Counts rows whose value is neither null nor empty once cast to text; also false when the query
// returns no row.
bool TTemplateDesignStore::columnHoldsData(const QString& table, const QString& column)
{
    // Both names are plain identifiers of the template's own table (checked before).
    QSqlQuery query = m_connection.exec(
        QStringLiteral("SELECT count(*) FROM {archive}.%1 WHERE %2 IS NOT NULL AND CAST(%2 AS VARCHAR(4000)) <> ''")
            .arg(table, column));
    return query.next() && query.value(0).toLongLong() > 0;
}

void TTemplateDesignStore::addColumn(const QString& table, const TKelTemplateField& field)
{
    m_connection.exec(
        QStringLiteral("ALTER TABLE {archive}.%1 ADD COLUMN %2 %3").arg(table, field.column, field.sqlType));
}

qlonglong TTemplateDesignStore::Assign(const QString& templateKey, const QVariant& project)
{
    // The stored definition is parsed only to insert new template rows for the project; no table
    // is created or changed.
    const TKelTemplateDefinition definition =
        TKelTemplateDefinition::parse(ReadTemplateText(m_connection, templateKey));
    TKelTransaction transaction(m_connection);
    const qlonglong key = TKelTemplateInstaller(m_connection).insertRows(definition, project);
    transaction.commit();
    return key;
}

void TTemplateDesignStore::Retire(const QString& templateKey)
{
    TKelTransaction transaction(m_connection);
    // Documents found the template through their project: they keep it by key.
    for (const auto& [project, name] : KelArchiveStore::projects(m_connection))
        if (KelArchiveStore::templateOfProject(m_connection, project) == templateKey)
            KelArchiveStore::pinDocumentsToTemplate(m_connection, project, templateKey.toLongLong());
    KelArchiveStore::retireTemplate(m_connection, templateKey.toLongLong());
    transaction.commit();
}

void TTemplateDesignStore::Export(const QString& templateKey, const QString& file)
{
    const QString text = ReadTemplateText(m_connection, templateKey);
    if (text.isEmpty())
        throw EKelError(QStringLiteral("لا يوجد نموذج بالرقم %1").arg(templateKey));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw EKelError(QStringLiteral("لا يمكن كتابة الملف \"%1\": %2").arg(file, out.errorString()));
}

qlonglong TTemplateDesignStore::Import(const QString& file, const QVariant& project)
{
    const TKelTemplateDefinition definition = TKelTemplateDefinition::parse(TKelTemplateDefinition::readFile(file));
    return TKelTemplateInstaller(m_connection).install(definition, project.toString());
}

QString TTemplateDesignStore::ProposeTable(const QString& caption)
{
    // Each taken name gets the next number with the base cut so the result stays within 30
    // characters: for a 30-character base the second try is its first 28 characters plus "_2",
    // then "_3", until objectExists reports the name free.
    const QString base = KelTemplateDesign::Transliterate(caption, QStringLiteral("TPL_"), QStringLiteral("TPL_NEW"));
    QString name = base;
    for (int n = 2; KelArchiveStore::objectExists(m_connection, name); ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        name = base.left(30 - suffix.size()) + suffix;
    }
    return name;
}
