// The document search: each criterion alone and together, typed quotes and
// LIKE wildcards matching themselves, template fields matched exactly and
// checked against the template's table, and a project without a template.
#include "KelSearchTestsU.h"
#include "KelTestMainU.h"

#include "archive/TemplateInstallerU.h"
#include "archive/search/SearchDocs.h"
#include "archive/search/SearchQueryU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/lookup/KelLookUpU.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// init calls OpenScreen with fillArchive before every test and cleanup calls CloseScreen after it,
// so each test starts from the same archive of projects 1, 2 and 3 and their documents.
class TestSearchDocs : public QObject, public TKelSearchScreenFixture<TFSearchDocs> {
    Q_OBJECT

    void addDocument(int id, int project, const QString& name, const QString& notes, const QString& topic = QString())
    {
        // Every document gets a general row; its template data is added only when a topic is
        // passed.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, NOTES) VALUES (?, ?, ?, ?)"),
            {id, project, name, notes});
        // The default topic is a null QString, which adds no TPL_MEMO row, as for document 14; an
        // empty but non-null string would still add a row with an empty TOPIC.
        if (!topic.isNull())
            run(QStringLiteral("INSERT INTO {archive}.TPL_MEMO (ID, TOPIC) VALUES (?, ?)"), {id, topic});
    }

    // Project 1 has the template "مذكرة" (table TPL_MEMO, field TOPIC); its
    // child 3 and the separate project 2 have none.
    void fillArchive()
    {
        // Projects 1 and 2 are roots; 3 is a child of 1, so it shows whether a search of project 1
        // reaches its child's documents.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1, NULL, 'عقود')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (2, NULL, 'مراسلات')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (3, 1, 'فرعي')"));
        // The template file is written to the fixture's directory and only read by the installer
        // on the next lines.
        const QString file = m_dir.filePath(QStringLiteral("memo.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(R"({"ctrls": [{"CtrlType": "form", "Properties": {"Caption": "مذكرة", "TableName": "TPL_MEMO"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "TOPIC", "Label": "الموضوع"}}]})");
        out.close();
        // This runs before any addDocument call, because those calls insert into TPL_MEMO, the
        // table this template names, and it binds the template to project 1 only.
        KelInstallTemplate(db(), file, QStringLiteral("1"));
        addDocument(10, 1, QStringLiteral("عقد إيجار"), QStringLiteral("مستعجل"), QStringLiteral("مالية"));
        addDocument(11, 1, QStringLiteral("عقد بيع"), QStringLiteral("عادي"), QStringLiteral("إدارة"));
        // Document 12 carries every literal character the wildcard rows look for: % and _ in its
        // name, quotes in its notes, an apostrophe in its topic.
        addDocument(12, 1, QStringLiteral("50% خصم_خاص"), QStringLiteral("قال 'نعم'"), QStringLiteral("O'Brien"));
        // Document 13 is the near miss for 12: its name matches "%" and "م_خ" only if they act as
        // wildcards, "قال نعم" matches "'نعم'" only if the quotes are dropped, and "مالية 2"
        // matches "مالية%" only if % is a wildcard.
        addDocument(13, 1, QStringLiteral("500 خصمXخاص"), QStringLiteral("قال نعم"), QStringLiteral("مالية 2"));
        // No topic, so document 14 is found when nothing is typed but never by a template field.
        addDocument(14, 1, QStringLiteral("مسودة"), QStringLiteral("بلا بيانات نموذج"));
        // Document 30 has the topic مالية but sits in child project 3; the "template field
        // exactly" row still expects only 10, so a search of project 1 leaves its child's
        // documents out.
        addDocument(30, 3, QStringLiteral("عقد فرعي"), QString(), QStringLiteral("مالية"));
        addDocument(20, 2, QStringLiteral("كتاب وارد"), QStringLiteral("من الوزارة"));
        addDocument(21, 2, QStringLiteral("كتاب صادر"), QStringLiteral("إلى الوزارة"));
    }

    // The project is set the way the lookup would set it: its text first, then ProjectChosen,
    // which rebuilds the template boxes for that project.
    void choose(const QString& project)
    {
        m_screen->DMZEditFind1->setText(project);
        m_screen->ProjectChosen(project);
    }

    // The template edits are found by their object name, the field they are bound to; nullptr
    // means the project's template has no such field.
    QLineEdit* templateBox(const QString& field) const
    {
        return m_screen->masterBox->findChild<QLineEdit*>(field, Qt::FindDirectChildrenOnly);
    }

    // "closed" marks a search that never opened its result set, so it is told apart from a search
    // that found no rows, which gives an empty list.
    QStringList foundIds() const
    {
        QStringList ids;
        TKelSet& found = *m_screen->VyQ;
        if (!found.Active())
            return {QStringLiteral("closed")};
        for (int row = 0; row < found.RecordCount(); ++row)
            ids << found.RowValue(row, found.FieldIndex(QStringLiteral("MASTERID"))).toString();
        return ids;
    }

private Q_SLOTS:
    // fillArchive runs inside OpenScreen, so the archive is filled before the screen reads it.
    void init() { OpenScreen([this] { fillArchive(); }); }

    void cleanup() { CloseScreen(); }

    // Rows with no match use QStringList(), not ids(""), since splitting an empty string gives a
    // list of one empty string rather than an empty list.
    void criteriaAloneAndTogether_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("ids");
        const auto ids = [](const char* list) {
            return QString::fromLatin1(list).split(QLatin1Char(' '));
        };
        // With nothing typed all five documents of project 1 come back, and document 30 of its
        // child does not.
        QTest::newRow("nothing typed") << ""
                                       << ""
                                       << "" << ids("10 11 12 13 14");
        // عقد matches as part of a name: "عقد إيجار" and "عقد بيع" but not "مسودة".
        QTest::newRow("name") << "عقد"
                              << ""
                              << "" << ids("10 11");
        QTest::newRow("notes") << ""
                               << "مستعجل"
                               << "" << ids("10");
        // The template field matches the whole value: مالية finds 10 but not 13, whose topic
        // "مالية 2" only begins with it.
        QTest::newRow("template field exactly") << ""
                                                << ""
                                                << "مالية" << ids("10");
        QTest::newRow("name and template field") << "عقد"
                                                 << ""
                                                 << "إدارة" << ids("11");
        QTest::newRow("name and notes") << "عقد"
                                        << "عادي"
                                        << "" << ids("11");
        QTest::newRow("all three") << "عقد"
                                   << "مستعجل"
                                   << "مالية" << ids("10");
        // Each criterion alone finds a document, but no document meets all three, so criteria are
        // joined with AND.
        QTest::newRow("none match together") << "عقد"
                                             << "مستعجل"
                                             << "إدارة" << QStringList();
        QTest::newRow("percent in name") << "%"
                                         << ""
                                         << "" << ids("12");
        // Only 12 has "م_خ" as written; 13's "مXخ" would match too if the underscore were a LIKE
        // wildcard.
        QTest::newRow("underscore in name") << "م_خ"
                                            << ""
                                            << "" << ids("12");
        QTest::newRow("quote in notes") << ""
                                        << "'نعم'"
                                        << "" << ids("12");
        // No note holds a percent sign, so a % read as a wildcard would wrongly match every
        // document.
        QTest::newRow("percent in notes") << ""
                                          << "%"
                                          << "" << QStringList();
        QTest::newRow("quote in template field") << ""
                                                 << ""
                                                 << "O'Brien" << ids("12");
        // Read as a LIKE pattern, "مالية%" would find both 10 and 13; matched exactly it finds
        // none.
        QTest::newRow("percent in template field") << ""
                                                   << ""
                                                   << "مالية%" << QStringList();
        // O'Brien would match "O_Brien" if the underscore were a wildcard.
        QTest::newRow("underscore in template field") << ""
                                                      << ""
                                                      << "O_Brien" << QStringList();
    }

    // Every row searches project 1, whose template supplies the TOPIC box, and the ids are
    // compared in the order the result set returns them.
    void criteriaAloneAndTogether()
    {
        QFETCH(QString, name);
        QFETCH(QString, notes);
        QFETCH(QString, topic);
        QFETCH(QStringList, ids);
        choose(QStringLiteral("1"));
        // Fails before setText can dereference a null box if the template edits were not built.
        QVERIFY(templateBox(QStringLiteral("TOPIC")));
        m_screen->ename->setText(name);
        m_screen->enote->setText(notes);
        templateBox(QStringLiteral("TOPIC"))->setText(topic);
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), ids);
    }

    // Headers read group|title, and the template column takes its label الموضوع from the template
    // rather than its field name TOPIC.
    void resultColumnsNameTheTemplateFields()
    {
        choose(QStringLiteral("1"));
        m_screen->BitBtn1->click();
        const QAbstractItemModel* model = m_screen->VyGrid1->model();
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column)
            titles << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles,
                 (QStringList {QStringLiteral("المستند العام|اسم"), QStringLiteral("المستند العام|ملاحظات"),
                               QStringLiteral("بيانات النموذج|الموضوع")}));
        QVERIFY(m_screen->VyGrid1->isReadOnly());
    }

    // Labels wider than the old fixed places, over two rows of the template.
    void templateLabelsShowWhole()
    {
        // Project 4 gets a second template whose four labels differ in length, one of them much
        // longer than the others.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (4, NULL, 'بريد')"));
        const QString file = m_dir.filePath(QStringLiteral("letter.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(R"({"ctrls": [{"CtrlType": "form", "Properties": {"Caption": "كتاب", "TableName": "TPL_LETTER"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "SENDER", "Label": "الجهة المرسلة"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "PAGES", "Label": "عدد الصفحات"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "ARRIVED", "Label": "تاريخ ورود الكتاب إلى الديوان"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "REF", "Label": "رقم الكتاب"}}]})");
        out.close();
        KelInstallTemplate(db(), file, QStringLiteral("4"));
        // Choosing 1 first builds the memo box, so switching to 4 also checks that the earlier
        // template's labels are removed.
        choose(QStringLiteral("1"));
        choose(QStringLiteral("4"));
        // The window is shown and exposed so the layout has run and the label geometries are real.
        m_screen->resize(900, 600);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        const QList<QLabel*> labels = m_screen->masterBox->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        // Four, not five: the memo's label from project 1 has been removed.
        QCOMPARE(labels.size(), 4);
        for (const QLabel* label : labels) {
            // A label at least as wide as its size hint shows its whole text without clipping.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY2(m_screen->masterBox->contentsRect().contains(label->geometry()), qPrintable(label->text()));
        }
        // The edit of a label is beside it, on its left.
        for (const QLabel* label : labels)
            QVERIFY2(label->buddy()->geometry().right() < label->geometry().left(), qPrintable(label->text()));
    }

    // Project 1 is chosen first so its TOPIC box exists, and the check below shows that switching
    // to a project with no template leaves no edits in masterBox.
    void projectWithoutTemplateSearchesNameAndNotes()
    {
        choose(QStringLiteral("1"));
        choose(QStringLiteral("2"));
        QVERIFY(m_screen->masterBox->findChildren<QLineEdit*>().isEmpty());
        // Both notes contain الوزارة, so notes match as part of the text.
        m_screen->enote->setText(QStringLiteral("الوزارة"));
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), (QStringList {QStringLiteral("20"), QStringLiteral("21")}));
        // The notes text stays set, so this second search narrows to documents matching both name
        // and notes.
        m_screen->ename->setText(QStringLiteral("صادر"));
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), QStringList {QStringLiteral("21")});
    }

    // Without a chosen project the search does not run and the result set stays closed.
    void noProjectSearchesNothing()
    {
        m_screen->ename->setText(QStringLiteral("عقد"));
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), QStringList {QStringLiteral("closed")});
    }

    // One field name that is simply absent from TPL_MEMO, and one that is an expression rather
    // than a single column name.
    void fieldOutsideTheTemplateTableIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("no such column") << "SUBJECT";
        QTest::newRow("not a plain name") << "TOPIC = TOPIC OR 1";
    }

    // The statement is built directly, without the screen, so the field and table names reach
    // KelDocumentSearchStatement as given.
    void fieldOutsideTheTemplateTableIsRefused()
    {
        QFETCH(QString, field);
        TDocumentSearch criteria;
        criteria.project = 1;
        criteria.templateTable = QStringLiteral("TPL_MEMO");
        criteria.fields = {{field, QStringLiteral("x")}};
        QVERIFY_THROWS_EXCEPTION(EKelError, KelDocumentSearchStatement(db(), criteria));
        criteria.fields = {{QStringLiteral("TOPIC"), QStringLiteral("x")}};
        // A valid field with a table name that is not a plain name is refused as well.
        criteria.templateTable = QStringLiteral("VYPROJ_DOCS; --");
        QVERIFY_THROWS_EXCEPTION(EKelError, KelDocumentSearchStatement(db(), criteria));
    }
};

// KEL_TEST_MAIN runs the test class; the moc include below supplies its slots.
KEL_TEST_MAIN(TestSearchDocs)
#include "tst_db_search_docs.moc"
