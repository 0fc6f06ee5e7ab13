#pragma once
// The document templates screen: the main templates with their caption, data table, project and
// date, the fields of the selected one, and the commands that design a new template, change or copy
// one, attach one to another project, retire one, and move one between archives through a file.
#include "framework/screens/VyPG2U.h"

class TKelConnection;

class TDocTemplatesf : public TVyPG2F {
    Q_OBJECT
public:
    static const QString ScreenTitle;
    static const QString FileFilter;

    explicit TDocTemplatesf(QWidget* parent = nullptr);

    void PrepareScreen() override;

    // Each command works on the selected template; the designer and the project choice are dialogs.
    void NewTemplate();
    void EditTemplate();
    void CopyTemplate();
    void AssignTemplate();
    void RetireTemplate();
    void ExportTemplate();
    void ImportTemplate();

private:
    TKelConnection& connection() const;
    QString currentTemplate() const;
    QString requireTemplate() const;
    // Runs the designer on `json` (empty for a new template); false when it was closed unsaved.
    bool design(const QString& json, const QString& edited);
    // Asks for a project; empty when the choice was cancelled.
    QVariant chooseProject(const QString& caption);
    void showTemplate(qlonglong key);
};
