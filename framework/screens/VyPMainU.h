#pragma once
// The base of data screens: one dataset, VyQ, on the session's connection,
// whose query the action list composes and opens when the screen opens.
#include "framework/screens/VyPmasterU.h"

class TKelSet;

class TVyPmain : public TVyPmaster {
    Q_OBJECT
public:
    explicit TVyPmain(QWidget* parent = nullptr);

    // Derived screens give its command text; the action list owns its query.
    TKelSet* VyQ = nullptr;
    bool Initialized = false;
    QString ScreenParam;

    void InitScreen() override;
    void OpenData() override;
    void OpenDataWith(const QString& param) override;
};
