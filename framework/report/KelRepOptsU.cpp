/*
 * Holds a print job, TVyRep, and the free functions that start one from a grid. PrintMenu replaces
 * the single current job with one built from the grid's columns and lists the form's saved
 * templates. Choosing a template runs PrintTemplate, which loads it into the job and then
 * previews, prints or exports according to its destination; the first menu entry instead opens the
 * template dialog over the same job. Templates live in two tables, read through the Templates and
 * TemplateItems sets and written by SaveTemplate and DeleteTemplate, each in one transaction.
 * Excel export ends in KelOpenWithDesktop, whose desktop step KelSetDesktopOpener can replace.
 */
#include "framework/report/KelRepOptsU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/report/KelExcelRepU.h"
#include "framework/report/KelRepOptsFormU.h"
#include "framework/report/VyRepLayoutU.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

const QString TVyRep::NewTemplateName = QStringLiteral("قالب جديد");

namespace {
std::unique_ptr<TVyRep>& currentRep()
{
    // One job lives at a time, and each PrintMenu call replaces it.
    static std::unique_ptr<TVyRep> rep;
    return rep;
}

std::function<void(const QString&)>& desktopOpener()
{
    // Stays empty until KelSetDesktopOpener sets it.
    static std::function<void(const QString&)> opener;
    return opener;
}

TKelConnection* appConnection()
{
    TKelApp* app = KelApp();
    // Uses the application's connection when it has a database, else the process default.
    return app && app->DB ? &app->DB->Connection : TKelConnection::processDefault();
}

QString flag(bool on)
{
    // Template items store booleans as "T" or "F"; LoadTemplate treats only "T" as true.
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// A grid title "group|title" prints as "group title": columns under
// different groups keep titles apart.
QString plainTitle(const QString& title)
{
    // For example, "Sales|Total" becomes "Sales Total", and "|Total" becomes "Total", since empty
    // parts are dropped.
    return title.split(QLatin1Char('|'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}
} // namespace

bool TVyColItem::IsNumeric() const
{
    // Only Integer and Float count; the dialog shows a column's sum mark only for these kinds.
    return DTyp == int(TKelFieldKind::Integer) || DTyp == int(TKelFieldKind::Float);
}

TVyRep::TVyRep(TKelConnection* connection) : m_connection(connection ? connection : appConnection())
{
    const QString manager = m_connection ? m_connection->names().manager : QString();
    // Both template sets share the connection and the manager's name as their user.
    for (TKelSet* set : {&Templates, &TemplateItems}) {
        set->setKelServerDB(m_connection);
        set->setKelUser(manager);
        set->setKelExcludFlds({QString()});
    }
    Templates.setKelTblName(QStringLiteral("KEL_REPORT"));
    TemplateItems.setKelTblName(QStringLiteral("KEL_REPORT_Items"));
    if (m_connection) { // a job without a database still lays out and exports
        Templates.setStatement(QStringLiteral("report.templates"));
        TemplateItems.setStatement(QStringLiteral("report.template_items"));
    }
}

TKelConnection& TVyRep::Connection() const
{
    // Every database action of the job passes through here, so a job without a connection throws
    // at its first query.
    if (!m_connection)
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *m_connection;
}

void TVyRep::LoadColumnsFromGrid(const TDoxDBGrid& grid)
{
    Columns.clear();
    TKelSetModel* model = grid.kelModel();
    TKelSet* data = grid.dataSet();
    // A grid without a model or a dataset leaves the job with no columns.
    if (!model || !data)
        return;
    const QList<TKelModelColumn>& declared = model->columns();
    // Columns are taken in model order, stopping at MaxColumns.
    for (int column = 0; column < model->columnCount() && Columns.size() < MaxColumns; ++column) {
        const int field = model->fieldOf(column);
        TVyColItem item;
        item.FieldIndex = column;
        // A model column with no field behind it gets an empty name and the Text kind.
        item.FieldName = field >= 0 ? data->Field(field).name : QString();
        item.DTyp = field >= 0 ? int(data->Field(field).kind) : int(TKelFieldKind::Text);
        item.TitleCaption = plainTitle(model->headerData(column, Qt::Horizontal).toString());
        item.TitleFont.Assign(grid.horizontalHeader()->font());
        item.TitleFont.Bold = true;
        item.DataFont.Assign(grid.font());
        const int declaredWidth = column < declared.size() ? declared.at(column).Width : 0;
        // A width declared in the model wins; a declared 0 falls back to the grid's current column
        // width, and -1 becomes 50.
        const int width = declaredWidth != 0 ? declaredWidth : grid.columnWidth(column);
        item.Width = width == -1 ? 50 : width;
        // Hidden grid columns start unmarked, so they do not print unless marked.
        item.Checked = !grid.isColumnHidden(column);
        Columns.append(item);
    }
}

void TVyRep::OpenTemplates()
{
    Templates.Close();
    // The FormName parameter limits the list to this form's templates.
    Templates.Params = {{QStringLiteral("formname"), FormName}};
    Templates.Open();
}

QString TVyRep::LayoutOfPaper(int paper)
{
    switch (paper) {
    case 0:
        return QStringLiteral("TVyRepA4");
    case 1:
        return QStringLiteral("TVyRepA4Land");
    default:
        return QStringLiteral("TVyRepRA3"); // A3 portrait prints as A3 landscape too
    }
}

bool TVyRep::LoadTemplate(const QString& name)
{
    if (!Templates.Active())
        OpenTemplates();
    // A name not found returns false before any field of the job changes.
    if (!Templates.Locate(QStringLiteral("REPNAME"), name))
        return false;
    auto number = [this](const char* field) {
        return Templates.Value(QLatin1String(field)).toInt();
    };
    auto text = [this](const char* field) {
        return Templates.AsString(QLatin1String(field));
    };
    TemplateItems.Close();
    TemplateItems.Params = {{QStringLiteral("repid"), Templates.Value(QStringLiteral("ID"))}};
    TemplateItems.Open();
    // A class already set is kept, so SelectTemplate clears it first to follow the template's
    // paper.
    if (ReportClass.isEmpty())
        ReportClass = LayoutOfPaper(number("PAPER"));
    RowHeight = number("ROWHIGHT");
    TitleHeight = number("TITLEHIGHT");
    SumHeight = number("SUMHIGHT");
    SignerHeight = number("SIGNERHIGHT");
    Destination = number("DEST");
    SumsPerLine = number("SumLineCo");
    TitleOnAllPages = text("TitleOnallPages");
    TailId = text("TAILID");
    GroupField = text("GroupField");
    Title = text("REPTITLE");
    Columns.clear();
    // Columns are rebuilt from the item rows in the order the statement returns them, stopping at
    // MaxColumns.
    for (int row = 0; row < TemplateItems.RecordCount() && Columns.size() < MaxColumns; ++row) {
        auto value = [&](const char* field) {
            return TemplateItems.RowValue(row, TemplateItems.FieldIndex(QLatin1String(field)));
        };
        TVyColItem item;
        item.DTyp = value("DTyp").toInt();
        item.FieldIndex = value("FieldIndex").toInt();
        item.FieldName = value("FieldName").toString();
        item.TitleCaption = value("TitleCaption").toString();
        item.TitleFont = TextToFont(value("TitleFont").toString());
        item.DataFont = TextToFont(value("DataFont").toString());
        item.SSum = value("SSum").toString() == QLatin1String("T");
        item.Checked = value("CHECKED").toString() == QLatin1String("T");
        item.Width = value("Width").toInt();
        // A stored width of -1 becomes 50, as it does for grid columns.
        if (item.Width == -1)
            item.Width = 50;
        Columns.append(item);
    }
    return true;
}

TVyRepTail TVyRep::LoadTail() const
{
    TVyRepTail tail;
    bool isKey = false;
    // An empty or non-numeric TailId gives an empty tail with Found false and no query.
    const qlonglong id = TailId.toLongLong(&isKey);
    if (!isKey)
        return tail;
    QSqlQuery head = Connection().run(QStringLiteral("report.tail"), {{QStringLiteral("tail"), id}});
    if (!head.next())
        return tail;
    tail.Found = true;
    // AllPages is true only when the field holds exactly that word.
    tail.AllPages = head.value(QStringLiteral("ALLPAGES")).toString() == QStringLiteral("نعم");
    QSqlQuery items = Connection().run(QStringLiteral("report.tail_items"), {{QStringLiteral("tail"), id}});
    while (items.next()) {
        auto text = [&](const char* field) {
            return items.value(QLatin1String(field)).toString();
        };
        auto number = [&](const char* field) {
            return items.value(QLatin1String(field)).toInt();
        };
        tail.Items.append({text("TAILPOS"), TextToFont(text("POSFONT")), number("POSWIDTH"), number("POSLEFT"),
                           number("POSTOP"), text("TAILNAME"), TextToFont(text("NAMEFONT")), number("NAMEWIDTH"),
                           number("NAMELEFT"), number("NAMETOP")});
    }
    return tail;
}

void TVyRep::DistributeWidths()
{
    // Only marked columns count, each with 4 added to its width. For example, three marked columns
    // of 100 give a total of 312.
    int checked = 0;
    int total = 0;
    for (const TVyColItem& column : std::as_const(Columns))
        if (column.Checked) {
            ++checked;
            total += column.Width + 4;
        }
    if (checked == 0)
        return;
    if (total < PageWidth) {
        // With PageWidth 718, each marked column grows by (718-312)/3 = 135; the remainder of the
        // integer division stays unused.
        const int more = (PageWidth - total) / checked;
        for (TVyColItem& column : Columns)
            if (column.Checked)
                column.Width += more;
    } else if (total > PageWidth) {
        // Rounding up spreads the whole excess: a total of 1000 on 718 takes ceil(282/3) = 94 from
        // each column. Columns not wider than 94 keep their width, so the total can stay above the
        // page.
        const int less = int(std::ceil(double(total - PageWidth) / checked));
        for (TVyColItem& column : Columns)
            if (column.Checked && column.Width > less)
                column.Width -= less;
    }
}

void TVyRep::SaveTemplate(TVyRepTemplate& row)
{
    TKelConnection& db = Connection();
    TKelApp* app = KelApp();
    // The whole save is one transaction: anything thrown rolls it back and is thrown on to the
    // caller.
    db.begin();
    try {
        // An ID of 0 means the template is not stored yet; the insert gives it a new key, and the
        // update below then fills the rest of the row.
        if (row.ID == 0) {
            const qlonglong id = KelNextKey(db);
            db.run(QStringLiteral("report.insert_template"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("progid"), app ? app->AppData.ProgID() : QString()},
                    {QStringLiteral("formname"), FormName},
                    {QStringLiteral("repname"), row.RepName}});
            row.ID = id;
        }
        bool tailIsKey = false;
        // A non-numeric TailId is stored as a null of integer type.
        const qlonglong tail = TailId.toLongLong(&tailIsKey);
        db.run(QStringLiteral("report.update_template"),
               {{QStringLiteral("id"), row.ID},
                {QStringLiteral("repname"), row.RepName},
                {QStringLiteral("groupfield"), GroupField},
                {QStringLiteral("title"), Title},
                {QStringLiteral("rowheight"), RowHeight},
                {QStringLiteral("titleheight"), TitleHeight},
                {QStringLiteral("signerheight"), SignerHeight},
                {QStringLiteral("sumheight"), SumHeight},
                {QStringLiteral("dest"), QString::number(row.Dest)},
                {QStringLiteral("paper"), QString::number(row.Paper)},
                {QStringLiteral("sumlineco"), SumsPerLine},
                {QStringLiteral("titleonallpages"), TitleOnAllPages},
                {QStringLiteral("tailid"), tailIsKey ? QVariant(tail) : QVariant(QMetaType::fromType<qlonglong>())}});
        // One row per position: the earlier rows go and every position gets a new key.
        db.run(QStringLiteral("report.delete_items"), {{QStringLiteral("repid"), row.ID}});
        // Every column is written, marked or not, with its list position as ordr and a fresh key.
        for (qsizetype position = 0; position < Columns.size(); ++position) {
            const TVyColItem& column = Columns.at(position);
            db.run(QStringLiteral("report.insert_item"),
                   {{QStringLiteral("id"), KelNextKey(db)},
                    {QStringLiteral("repid"), row.ID},
                    {QStringLiteral("ordr"), qlonglong(position)},
                    {QStringLiteral("fieldindex"), column.FieldIndex},
                    {QStringLiteral("fieldname"), column.FieldName},
                    {QStringLiteral("titlecaption"), column.TitleCaption},
                    {QStringLiteral("titlefont"), FontToText(column.TitleFont)},
                    {QStringLiteral("datafont"), FontToText(column.DataFont)},
                    {QStringLiteral("width"), column.Width},
                    {QStringLiteral("ssum"), flag(column.SSum)},
                    {QStringLiteral("checked"), flag(column.Checked)},
                    {QStringLiteral("dtyp"), QString::number(column.DTyp)}});
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

void TVyRep::DeleteTemplate(qlonglong id)
{
    TKelConnection& db = Connection();
    db.begin();
    try {
        // Items go before the template row, within the same transaction.
        db.run(QStringLiteral("report.delete_items"), {{QStringLiteral("repid"), id}});
        db.run(QStringLiteral("report.delete_template"), {{QStringLiteral("id"), id}});
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

TVyRep* KelCurrentRep()
{
    // Returns null until the first PrintMenu call.
    return currentRep().get();
}

QMenu* PrintMenu(QWidget* anchor, TDoxDBGrid* grid, const QString& title, const QString& headInfo,
                 const QString& formName)
{
    // Without a grid dataset, nothing is built and the current job is left as it was.
    if (!grid || !grid->dataSet())
        return nullptr;
    currentRep() = std::make_unique<TVyRep>();
    TVyRep* rep = currentRep().get();
    rep->FormName = formName;
    rep->Title = title;
    rep->HeadInfo = headInfo;
    rep->DataSet = grid->dataSet();
    rep->LoadColumnsFromGrid(*grid);
    rep->OpenTemplates();

    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("KelPrintMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    // The lambdas capture the job's pointer, and the menu owns the connections, so they go when
    // the menu is deleted on close.
    QObject::connect(menu->addAction(QStringLiteral("إعدادت قوالب التقارير")), &QAction::triggered, menu,
                     [rep] { OpenTemplateDialog(*rep); });
    menu->addSeparator();
    const int nameField = rep->Templates.FieldIndex(QStringLiteral("REPNAME"));
    for (int row = 0; row < rep->Templates.RecordCount(); ++row) {
        const QString name = rep->Templates.RowValue(row, nameField).toString();
        // An "&" in a name is part of the name, not a hot key.
        QAction* entry = menu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setData(name);
        QObject::connect(entry, &QAction::triggered, menu, [rep, name] { PrintTemplate(*rep, name); });
    }
    // Without an anchor, the menu is returned unshown for the caller to pop up.
    if (anchor)
        menu->popup(anchor->mapToGlobal(QPoint(anchor->width(), anchor->height())));
    return menu;
}

void PrintTemplate(TVyRep& rep, const QString& name)
{
    rep.LoadTemplate(name);
    std::unique_ptr<TVyRepLayout> layout = TVyRepLayout::Create(rep.ReportClass);
    // An unknown layout class gives no layout, and nothing happens.
    if (!layout)
        return;
    // Destination 0 previews, 1 prints, and any other value exports to Excel.
    switch (rep.Destination) {
    case 0:
        layout->Preview(rep);
        break;
    case 1:
        layout->Print(rep);
        break;
    default:
        ExportToExcel(rep);
        break;
    }
}

void OpenTemplateDialog(TVyRep& rep)
{
    TVyRepOptsF dialog(rep);
    // The dialog is modal and edits this job directly, so its changes stay in the job after it
    // closes.
    KelDialogs().exec(dialog);
}

bool ExportToExcel(const TVyRep& rep)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // For example, a title "Sales/East" suggests "Sales-East" followed by a space, today's date as
    // day-month-year, and ".xlsx" in the documents folder.
    QString stem = rep.Title.isEmpty() ? QStringLiteral("تقرير") : rep.Title;
    stem.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString suggested =
        QDir(folder).filePath(stem + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))
                              + QStringLiteral(".xlsx"));
    QString path = KelDialogs().saveFileName(nullptr, QStringLiteral("تصدير إلى إكسل"), suggested,
                                             QStringLiteral("ملفات إكسل (*.xlsx)"));
    // A cancelled save dialog returns false without writing anything.
    if (path.isEmpty())
        return false;
    // The extension is compared without case, so "report.XLSX" is kept as typed.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    TExcelRep(rep).Write(path);
    KelOpenWithDesktop(path);
    return true;
}

bool ExcelExportGrid(TDoxDBGrid* grid, const QString& title)
{
    if (!grid || !grid->dataSet())
        return false;
    // A temporary job, separate from the current one: the grid's columns as they are, with no
    // template.
    TVyRep rep;
    rep.Title = title;
    rep.DataSet = grid->dataSet();
    rep.LoadColumnsFromGrid(*grid);
    return ExportToExcel(rep);
}

void KelOpenWithDesktop(const QString& path)
{
    // A set opener takes the place of the desktop service completely.
    if (desktopOpener())
        desktopOpener()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void KelSetDesktopOpener(std::function<void(const QString&)> opener)
{
    // Passing an empty function brings back QDesktopServices.
    desktopOpener() = std::move(opener);
}
