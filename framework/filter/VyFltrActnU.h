#pragma once
// The filter panel above a list screen's grid: condition rows (a column, an
// operator, one or two values) kept in the filter tables, and three sort
// choices.  The action list wraps its query with what the panel composes.
#include "framework/actions/KelactionsU.h"
#include "framework/filter/VyFltrBuilderU.h"

#include <QComboBox>
#include <QFrame>

class TKelClosePanel;

class TVyFltrActnF : public QFrame, public TKelFilterPanel {
    Q_OBJECT
public:
    // Made by `list`, whose grid it reads and whose screen it filters.
    TVyFltrActnF(TKelActionList& list, QWidget* parent);

    // Stores a new filter header and opens its (empty) condition rows.
    void InitFilter();
    // Takes the grid's columns as the filterable fields and sort choices.
    void BindGrid(TDoxDBGrid* grid);

    TKelSqlFragment BuildWhere() override;
    QString BuildOrder() override;
    void ShowPanel(bool visible) override;

    TKelSet& KelFilterMstr() { return m_header; }
    TKelSet& KelFilter() { return m_rows; }
    QComboBox* ordcomp(int which) const { return m_sortBoxes.at(which); }
    const TKelFilterBuilder& Builder() const { return m_builder; }
    QString WhereText;
    QString OrderText;

private:
    QList<TKelFilterColumn> gridColumns(TDoxDBGrid* grid) const;

    TKelActionList& m_list;
    TKelFilterBuilder m_builder;
    TKelSet m_header;
    TKelSet m_rows;
    TKelClosePanel* m_close = nullptr;
    TDoxDBGrid* m_grid = nullptr;
    QList<QComboBox*> m_sortBoxes;
};

// The panel the action lists make unless told otherwise.
TKelFilterPanel* KelMakeFilterPanel(TKelActionList& list);
