#pragma once
// The backup screen: one button runs the backup into a file the person
// chooses, the memo shows the tool's lines stamped with the server's time,
// and the run is logged in KEL_BACKUP.
#include "admin/KelBackupU.h"
#include "framework/screens/VyPmasterU.h"

#include <memory>

class QListView;
class QStringListModel;
class TKelAction;

class TKelDbExpF : public TVyPmaster {
    Q_OBJECT
public:
    // Why the page stays open while a backup runs.
    static const QString StillRunning;

    explicit TKelDbExpF(QWidget* parent = nullptr);
    ~TKelDbExpF() override;

    QListView* Memo = nullptr;
    QStringListModel* MemoLines = nullptr;
    TKelAction* ExportAction = nullptr;
    // The running or last run; null before the first.
    std::unique_ptr<TKelBackupRun> Run;

    void PrepareScreen() override;
    void CanClosePage(QObject* sender, bool& allowClose) override;

    // The button "تنفيذ التصدير": asks for the file, then starts the run.
    void StartExport();

Q_SIGNALS:
    void ExportEnded();

private:
    void mirror(const QString& line);
};
