#pragma once
// For report tests: the table RP of employees (text, number and date
// columns, three rows) opened in a grid on a screen.
#include "core/KelSetU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QDate>
#include <QVBoxLayout>

// The grid's columns take `widths` in order: name, department, quantity, price, date.
inline TDoxDBGrid* KelMakeReportGrid(TKelConnection& db, QWidget& screen, const QList<int>& widths,
                                     const QString& qtyTitle)
{
    db.exec(QStringLiteral("CREATE TABLE RP (ID INTEGER, NAME VARCHAR(100), DEPT VARCHAR(50), QTY INTEGER, "
                           "PRICE DOUBLE PRECISION, DUE DATE)"));
    const QString insert = QStringLiteral("INSERT INTO RP VALUES (?, ?, ?, ?, ?, ?)");
    db.exec(insert, {1, QStringLiteral("محمد أحمد"), QStringLiteral("المالية"), 3, 10.5, QDate(2024, 1, 15)});
    db.exec(insert, {2, QStringLiteral("سارة علي"), QStringLiteral("المالية"), 4, 20.0, QDate(2024, 2, 1)});
    db.exec(insert, {3, QStringLiteral("خالد حسن"), QStringLiteral("الإدارة"), 5, 30.25, QDate(2024, 3, 10)});
    auto* layout = new QVBoxLayout(&screen);
    auto* set = new TKelSet(&screen);
    set->setKelServerDB(&db);
    set->setCommandText(QStringLiteral("SELECT * FROM RP ORDER BY ID"));
    auto* grid = new TDoxDBGrid(&screen);
    layout->addWidget(grid);
    grid->setDataSet(set);
    grid->setColumns({{QStringLiteral("NAME"), QStringLiteral("الاسم"), widths.value(0)},
                      {QStringLiteral("DEPT"), QStringLiteral("القسم"), widths.value(1)},
                      {QStringLiteral("QTY"), qtyTitle, widths.value(2)},
                      {QStringLiteral("PRICE"), QStringLiteral("السعر"), widths.value(3)},
                      {QStringLiteral("DUE"), QStringLiteral("التاريخ"), widths.value(4)}});
    set->Open();
    return grid;
}
