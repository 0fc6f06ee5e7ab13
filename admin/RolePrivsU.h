#pragma once
// Roles and their privileges: the roles in the upper grid, the current
// role's privileges below, picked by name or all added at once.
#include "framework/lookup/KelLookUpU.h"
#include "framework/screens/VyPG2U.h"

class TKelAction;

class TRolePrivsF : public TVyPG2F {
    Q_OBJECT
public:
    explicit TRolePrivsF(QWidget* parent = nullptr);

    static const QString PrivilegesTitle;
    TKelSet* qprivs = nullptr;
    TKelLookUp PrivilegeLookup;
    TKelAction* AddAllAction = nullptr;

    void InitScreen() override;
    void PrepareScreen() override;

    // Grants the current role every privilege of the catalogue it does not
    // hold yet; the database refuses the ones it holds, and the last refusal
    // is left in the pending error for the command to report once.
    void AddAllPrivileges();

private:
    void followRole();
    void fillGrant(TKelSet& grant);
};
