/*
 * Builds a document search screen whose criteria grow with the chosen project's template. Choosing
 * a project clears the template box and fills it again with one label and edit per template input,
 * laid out on the template's lines. The project's template key and main table are kept for the
 * search. Search gathers the project, name, notes and every filled template edit into one
 * statement, then shows name and notes columns plus the template's field titles.
 */
#include "archive/search/SearchDocs.h"

#include "archive/ArchiveStoreU.h"
#include "archive/TemplateUnit.h"
#include "archive/search/SearchQueryU.h"
#include "core/KelSetModelU.h"
#include "core/KelSetU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/lookup/KelLookUpU.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// The template criteria's box leaves the "بحث" panel its 185 pixels.
constexpr int TemplateBoxWidth = 900 - 185 - 20;
} // namespace

TFSearchDocs::TFSearchDocs(QWidget* parent) : TSearchScreen(parent)
{
    DMZEditFind1 = MakeProjectLookup();
    DMZEditFind1->setObjectName(QStringLiteral("DMZEditFind1"));
    connect(DMZEditFind1, &TKelLookEdit::OnFind, this, [this](QObject*, const QString& id) { ProjectChosen(id); });
    ename = new QLineEdit(this);
    ename->setObjectName(QStringLiteral("ename"));
    enote = new QLineEdit(this);
    enote->setObjectName(QStringLiteral("enote"));
    AddCriterion(QStringLiteral("اسم مشروع الأرشفة:"), DMZEditFind1);
    AddCriterion(QStringLiteral("اسم المستند:"), ename);
    AddCriterion(QStringLiteral("ملاحظات المستند:"), enote);

    auto* panel4 = new QWidget(this);
    panel4->setObjectName(QStringLiteral("Panel4"));
    masterBox = new QGroupBox(QStringLiteral("خيارات البحث الخاصة بنوع المستند "), panel4);
    masterBox->setObjectName(QStringLiteral("masterBox"));
    auto* panel5 = new QWidget(panel4);
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setFixedWidth(185);
    BitBtn1 = AddCommand(QStringLiteral("بحث"), [this] { Search(); });
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* panel5Layout = new QVBoxLayout(panel5);
    // The stretch above the button keeps "بحث" at the bottom of its fixed 185-pixel column beside
    // the template box.
    panel5Layout->addStretch();
    panel5Layout->addWidget(BitBtn1);
    auto* panel4Layout = new QHBoxLayout(panel4);
    panel4Layout->addWidget(masterBox, 1);
    panel4Layout->addWidget(panel5);

    auto* panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setMinimumHeight(250);
    auto* panel3Layout = new QVBoxLayout(panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->addWidget(VyGrid1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(CriteriaGroup());
    splitter->addWidget(panel4);
    splitter->addWidget(panel3);
    splitter->setStretchFactor(1, 1);
    Body()->addWidget(splitter, 1);
}

void TFSearchDocs::PrepareScreen()
{
    Title = QStringLiteral("البحث عن المستندات حسب مشروع الأرشفة");
}

void TFSearchDocs::ProjectChosen(const QString& project)
{
    clearTemplateCriteria();
    m_project = project;
    // The key and table are reset before building, so a failed or template-less project searches
    // with no template table and shows no template columns.
    m_templateKey.clear();
    m_table.clear();
    // A project whose template cannot be read is still searched by name and
    // notes: whatever criteria were made before the failure stay.
    try {
        buildTemplateCriteria();
    } catch (const std::exception&) {
    }
}

void TFSearchDocs::clearTemplateCriteria()
{
    // Only direct child widgets are deleted, the last template's labels and edits, so Search finds
    // no stale edits.
    for (QWidget* child : masterBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QGroupBox*>(child))
            delete child;
    // A widget takes a new layout only when it has none, so the old grid is deleted before
    // buildTemplateCriteria installs another.
    delete masterBox->layout(); // the next template's rows start afresh
}

void TFSearchDocs::buildTemplateCriteria()
{
    const QString key = ResolveTemplate(connection(), QVariant(), m_project);
    if (key.isEmpty())
        return;
    // Each non-detail table overwrites m_table, so the last one listed is the table searched.
    for (const TArchiveTemplateTable& table : KelArchiveStore::templateTables(connection(), key))
        if (!table.detail)
            m_table = table.name;
    m_templateKey = key;
    const QJsonArray ctrls = QJsonDocument::fromJson(ReadTemplateText(connection(), key).toUtf8())
                                 .object()
                                 .value(QStringLiteral("ctrls"))
                                 .toArray();
    // A grid, not fixed places: each label takes the width its whole text needs.
    // The template's rows are kept: inputs on one line of its layout share a grid
    // row, label then edit from the right.
    auto* grid = new QGridLayout(masterBox);
    // row starts at -1, and each new label top opens the next row. Inputs with tops 10, 10 and 40
    // fill row 0, columns 0 to 3, then row 1, columns 0 and 1.
    int row = -1;
    int column = 0;
    int lineTop = -1;
    for (const TTemplateInput& input : KelLayoutTemplateInputs(ctrls, TemplateBoxWidth)) {
        if (input.labelRect.top() != lineTop) {
            lineTop = input.labelRect.top();
            ++row;
            column = 0;
        }
        auto* label = new QLabel(input.label, masterBox);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(masterBox);
        // The object name is the field the edit binds to, and Search reads it back as the
        // criterion's field.
        edit->setObjectName(input.bindTo);
        edit->setLayoutDirection(Qt::RightToLeft);
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        grid->setColumnStretch(column + 1, 1);
        column += 2;
    }
    // With no inputs, row is still -1, so the stretch goes to row 0.
    grid->setRowStretch(row + 1, 1); // the rows stay at the top of the box
}

void TFSearchDocs::Search()
{
    // Both the chosen project and the lookup's text are needed, so clearing the box stops the
    // search even though m_project is still held.
    if (m_project.toString().isEmpty() || DMZEditFind1->text().isEmpty())
        return;
    TDocumentSearch criteria;
    criteria.project = m_project;
    criteria.name = ename->text();
    criteria.notes = enote->text();
    criteria.templateTable = m_table;
    // Only direct children are read, the template edits. Each one with text gives one field and
    // value pair.
    for (const QLineEdit* edit : masterBox->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (!edit->text().isEmpty())
            criteria.fields.append({edit->objectName(), edit->text()});
    const TSearchStatement statement = KelDocumentSearchStatement(connection(), criteria);
    VyQ->Close();
    VyQ->setCommandText(statement.text);
    VyQ->Params = statement.params;
    showColumns();
    VyQ->Open();
}

void TFSearchDocs::showColumns()
{
    QList<TKelModelColumn> columns {{QStringLiteral("MASTERNAME"), QStringLiteral("المستند العام|اسم"), 100},
                                    {QStringLiteral("MASTERNOTES"), QStringLiteral("المستند العام|ملاحظات"), 100}};
    // Template columns appear only when the project has a template key. Each one is named by the
    // field the template gives.
    if (!m_templateKey.isEmpty())
        for (const auto& field : KelTemplateFieldTitles(connection(), m_templateKey))
            columns.append({field.first, QStringLiteral("بيانات النموذج|") + field.second, 100});
    VyGrid1->setColumns(columns);
}
