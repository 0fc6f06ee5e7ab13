/*
 * Lists SANE devices in a right-to-left modal dialog and returns the picked device's name. Each
 * row shows vendor, model and name but stores only the name under Qt::UserRole, so ChosenSource
 * reads that role and never parses the label. The first row is current from the start, and Ok or a
 * double-click accepts.
 */
#include "imaging/scan/ScanSourceDialogU.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

TScanSourceDialog::TScanSourceDialog(const QList<TScanSourceInfo>& devices, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("اختيار الماسح الضوئي"));
    setLayoutDirection(Qt::RightToLeft);
    for (const TScanSourceInfo& device : devices) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 %2 (%3)").arg(device.Vendor, device.Model, device.Name), m_list);
        // The name, not the label, is what OpenSource later passes to the device.
        item->setData(Qt::UserRole, device.Name);
    }
    // With an empty list there is no row 0 and no current item, so ChosenSource returns empty even
    // on Ok.
    m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString TScanSourceDialog::ChosenSource() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString ChooseScanSource(const QList<TScanSourceInfo>& devices)
{
    TScanSourceDialog dialog(devices);
    // A cancelled dialog yields an empty string, which SelectSource treats as keeping the earlier
    // choice.
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenSource() : QString();
}
