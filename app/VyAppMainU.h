#pragma once
// The archive's application object: its configuration block and its site.
#include "core/KelAppU.h"

class TVyMyApp : public TKelApp {
    Q_OBJECT
public:
    explicit TVyMyApp(QObject* owner = nullptr);

protected:
    void ConfigureSite() override;
};
