#pragma once
// The archive privileges screen: the rights one project gives each role of the framework over its
// documents and files, and over each field of its template and of the template's detail grid.
#include "framework/screens/VyPG2U.h"

#include "framework/lookup/KelLookUpU.h"

class QLabel;
class QSplitter;
class TDoxDBGrid;
class TKelConnection;

class TZPrivsf : public TVyPG2F {
    Q_OBJECT
public:
    // A role row saved before its role was chosen.
    static const QString ChooseRoleMessage;
    static const QString NoRoleMessage;

    explicit TZPrivsf(QWidget* parent = nullptr);

    void InitScreen() override;
    void PrepareScreenWith(const QString& param) override;

    QString ProjectKey;
    TVyPanel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;
    TDoxDBGrid* DoxDBGrid1 = nullptr;
    TKelSet* VyQ3 = nullptr;
    TKelActionList* VyRAction3 = nullptr;
    // Finds the role typed into the "الدور" cell among the framework's roles.
    TKelLookUp RoleLookUp;

    // A click on a check-box cell ticks or clears it; the save button writes the row.
    void ToggleCheckCell(TDoxDBGrid* grid, const QModelIndex& index);

private:
    QSplitter* m_fieldPanels = nullptr; // the main template's field rights beside the detail template's
    TKelConnection& connection() const;
    void buildFieldsPanel();
    void declareColumns();
    void chainLists();
    void showTemplates();
    void chooseRole(TKelSet& roles, const QString& text);
    void addChosenRole(const QString& role);
    void fieldRightsDefaults(TKelSet& fields);
};
