#pragma once
// The about screen: program, site, version, the running program's path, the
// rights notice, the user and the start year.
#include "framework/screens/VyPmasterU.h"

class QLabel;
class TKelApp;

class TVyAbout : public TVyPmaster {
    Q_OBJECT
public:
    explicit TVyAbout(QWidget* parent = nullptr);

    // Fills the texts from the application.
    void SetUp(const TKelApp& app);
    void PrepareScreen() override;

    QLabel* ProgName = nullptr;
    QLabel* Site = nullptr;
    QLabel* Version = nullptr;
    QLabel* ProgramPath = nullptr;
    QLabel* Rights = nullptr;
    QLabel* User = nullptr;
    QLabel* StartYear = nullptr;
};
