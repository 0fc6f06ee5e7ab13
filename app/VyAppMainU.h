#pragma once
// The archive's application object: its configuration block and its site.
#include "framework/mainform/KelFormAppU.h"

class TVyMyApp : public TKelFormApp {
    Q_OBJECT
public:
    explicit TVyMyApp(QObject* owner = nullptr);

    bool OffersSampleData() const override { return true; }

protected:
    void ConfigureSite() override;
    void PrepareNewArchive() override;
    void FillSampleData() override;
    void RegisterMenus() override;
    // Starts the text recognition workers and shows their pane in the status bar.
    void AfterMenus() override;
};
