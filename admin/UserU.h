#pragma once
// Users and their roles: every user in the upper grid, the current user's
// role grants below, where roles are granted by name.
#include "framework/lookup/KelLookUpU.h"
#include "framework/screens/VyPG2U.h"

class TUSERSF : public TVyPG2F {
    Q_OBJECT
public:
    explicit TUSERSF(QWidget* parent = nullptr);

    static const QString RolesTitle;
    TKelLookUp RoleLookup;

    void InitScreen() override;
    void PrepareScreen() override;
};
