#pragma once
// The backup log: every run with its start and end, file, size, options,
// result and user; a row can be deleted.
#include "framework/screens/VyPG1U.h"

class TKelAction;

class TKelExpQF : public TVyPG1F {
    Q_OBJECT
public:
    explicit TKelExpQF(QWidget* parent = nullptr);

    TKelAction* DeleteAction = nullptr;

    void InitScreen() override;
    void PrepareScreen() override;
};
