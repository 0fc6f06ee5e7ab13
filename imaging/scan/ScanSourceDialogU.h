#pragma once
// The dialog that picks the scanner.

#include "imaging/scan/SaneDeviceU.h"

#include <QDialog>

class QListWidget;

// Lists the scanners SANE knows, right to left, to pick the one later scans use.
class TScanSourceDialog : public QDialog {
    Q_OBJECT

public:
    explicit TScanSourceDialog(const QList<TScanSourceInfo>& devices, QWidget* parent = nullptr);
    QString ChosenSource() const;  // empty when none is chosen
    QListWidget* DeviceList() const { return m_list; }

private:
    QListWidget* m_list;
};

// Shows the dialog modally; the chosen device's name, or empty on cancel.
QString ChooseScanSource(const QList<TScanSourceInfo>& devices);
