#pragma once
// Every role grant of every user, with the role's and the program's names: a
// list that is only looked at.
#include "framework/screens/VyPG1U.h"

class TUSER_ROLEF : public TVyPG1F {
    Q_OBJECT
public:
    explicit TUSER_ROLEF(QWidget* parent = nullptr);

    void InitScreen() override;
    void PrepareScreen() override;
};
