#pragma once
// Where a designed template goes: saved as a new template row with its fields and its tables created
// or extended in one transaction, attached to another project, retired, exported to a definition file
// and imported from one.
#include "archive/TemplateDefinitionU.h"
#include "archive/templates/TemplateDesignU.h"
#include "db/KelConnectionU.h"

class TTemplateDesignStore {
public:
    explicit TTemplateDesignStore(TKelConnection& connection) : m_connection(connection) {}

    // Saves `design` as a new template attached to `project` (the newest template of a project is the
    // one its documents get).  `edited` is the template the design was opened from: its tables are
    // kept, new columns added to them, and a column no field names any more is kept with its data.
    // A new template (or a copy) must name tables no object of the database uses.  Throws
    // ETemplateDesignError at the refused value, or EKelError; nothing is written then.
    qlonglong Save(const TTemplateDesign& design, const QVariant& project, const QString& edited = QString());
    // The template attached to `project` as well, as that project's newest.
    qlonglong Assign(const QString& templateKey, const QVariant& project);
    // No project gets the template any more; documents that had it keep it.
    void Retire(const QString& templateKey);
    // The template's definition written to `file` (UTF-8).
    void Export(const QString& templateKey, const QString& file);
    // A definition file installed as a new template of `project`, as the command line's installer does.
    qlonglong Import(const QString& file, const QVariant& project);
    // A data table name spelled from `caption` that no object of the database uses.
    QString ProposeTable(const QString& caption);

private:
    // Creates the table, or extends the template's own table; refuses a name in use otherwise.
    void prepareTable(const QString& table, bool owned, TDesignPart part, const std::function<void()>& create,
                      const QList<TKelTemplateField>& fields, const QStringList& kinds, TDesignPart fieldPart);
    void extendTable(const QString& table, const QList<TKelTemplateField>& fields, const QStringList& kinds,
                     TDesignPart fieldPart);
    bool columnHoldsData(const QString& table, const QString& column);
    void addColumn(const QString& table, const TKelTemplateField& field);

    TKelConnection& m_connection;
};
