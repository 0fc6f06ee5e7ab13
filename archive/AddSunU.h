#pragma once
// Names a child project just added: the row exists already under its number.
#include "core/KelSetU.h"

#include <QDialog>

class TKelActionList;

class TAddSunForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddSunForm(TKelConnection& connection, QWidget* parent = nullptr);
    // Opens the project row and puts it in edit state.
    void OpenProject(const QVariant& projectId);

    TKelSet KelSet1;
    TKelActionList* KelActionList1 = nullptr;
};
