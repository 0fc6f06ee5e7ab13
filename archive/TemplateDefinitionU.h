#pragma once
// A document template's JSON definition read into what the installer needs:
// the main data table with its input fields and, for a "grid" element, the
// detail table with its columns.  Every table and column name is checked.
#include <QList>
#include <QString>
#include <optional>

struct TKelTemplateField {
    QString column; // "BindTo" of an input field, "bindto" of a grid column
    QString label;  // "Label" / "label"
    QString sqlType;
};

struct TKelTemplateGrid {
    QString table;   // the grid's "BindTo"
    QString caption; // the grid's "Label"
    QString json;    // the grid element itself
    QList<TKelTemplateField> columns;
};

struct TKelTemplateDefinition {
    QString text;    // the definition as read, stored as the template's OBJ
    QString caption; // ctrls[0].Properties.Caption
    QString table;   // ctrls[0].Properties.TableName
    QList<TKelTemplateField> fields;
    std::optional<TKelTemplateGrid> grid;

    // Throws EKelError naming what is wrong: not JSON, a missing member, a
    // bad or reserved name, a name used twice, more than one grid.
    static TKelTemplateDefinition parse(const QString& text);
    // The definition text of a file: a byte-order mark chooses UTF-8 or
    // UTF-16, otherwise UTF-8.
    static QString readFile(const QString& path);
};
