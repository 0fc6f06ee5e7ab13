// The general search: Arabic matched in its search form on both sides (the
// program's table and the database's function agree), typed quotes and
// wildcards matching themselves, a document's text row following its saves
// and its deletion, the rebuild, and the match marked in the shown text.
#include "KelSearchTestsU.h"
#include "KelTestMainU.h"

#include "archive/DocumentContentsU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "archive/search/DocumentSearchTextU.h"
#include "archive/search/SearchFull.h"
#include "archive/search/SearchQueryU.h"
#include "core/KelSetU.h"
#include "db/KelSearchTextU.h"
#include "framework/controls/KelDBEditU.h"

#include <QLineEdit>
#include <QPushButton>

// Tests the full-text search screen against a database. Each test seeds FULLSEARCH_MASTER text
// rows in one of three ways: directly, by saving a template form, or by running the rebuild. It
// then types into the screen's text box, presses search and reads one column from every row of the
// result set, in row order. The fixture opens a screen before each test function and each data
// row, and closes it afterwards. The search form, match-position and context checks call the
// library functions directly, without the screen.
class TestSearchFull : public QObject, public TKelSearchScreenFixture<TFSearchFull> {
    Q_OBJECT

    void addText(int id, const QString& text, const QVariant& master = QVariant())
    {
        // MTNAME is left empty and MASTERID stays NULL unless a master document id is passed; a
        // row with a master stands for a file or page of that document.
        run(QStringLiteral(
                "INSERT INTO {archive}.FULLSEARCH_MASTER (ID, MTNAME, MTEXT, MASTERID) VALUES (?, '', ?, ?)"),
            {id, text, master});
    }

    QString memoTemplate() const
    {
        // One form bound to table TPL_MEMO with a single text control on TOPIC. installMemo and
        // the save test both use this text, so the installed table and the built form agree on the
        // same field.
        return QStringLiteral(
            R"({"ctrls": [{"CtrlType": "form", "Properties": {"Caption": "مذكرة", "TableName": "TPL_MEMO"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "TOPIC", "Label": "الموضوع"}}]})");
    }

    void installMemo()
    {
        // Project 1 must exist before installing, because the template is installed under it and
        // the later tests put their documents in project 1.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1, NULL, 'عقود')"));
        const QString file = m_dir.filePath(QStringLiteral("memo.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(memoTemplate().toUtf8());
        out.close();
        KelInstallTemplate(db(), file, QStringLiteral("1"));
    }

    // Sets the typed text, presses the search button and collects `field` from every result row as
    // strings, in the order the result set holds them. So expected lists must match that row order
    // as well as its content.
    QStringList found(const QString& typed, const char* field = "ID")
    {
        m_screen->etxt->setText(typed);
        m_screen->BitBtn1->click();
        TKelSet& hits = *m_screen->VyQ;
        QStringList ids;
        for (int row = 0; row < hits.RecordCount(); ++row)
            ids << hits.RowValue(row, hits.FieldIndex(QLatin1String(field))).toString();
        return ids;
    }

private Q_SLOTS:
    // QTest calls init and cleanup around each data row, so every row starts from a newly opened
    // screen.
    void init() { OpenScreen(); }

    void cleanup() { CloseScreen(); }

    void searchFormOfArabic_data()
    {
        // Each row pairs a raw text with the search form both sides must produce: hamza, madda and
        // wasla forms fold to bare alef, alef maqsura to ya, ta marbuta to ha, marks and tatweel
        // vanish, eastern digits become ASCII and Latin is lowercased.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");
        QTest::newRow("hamza above alef") << "أحمد"
                                          << "احمد";
        QTest::newRow("hamza below alef") << "إسلام"
                                          << "اسلام";
        QTest::newRow("madda") << "آمال"
                               << "امال";
        QTest::newRow("wasla") << "ٱلكتاب"
                               << "الكتاب";
        QTest::newRow("alef maqsura") << "مستشفى"
                                      << "مستشفي";
        QTest::newRow("ta marbuta") << "مدرسة"
                                    << "مدرسه";
        QTest::newRow("hamza on waw") << "مؤتمر"
                                      << "موتمر";
        QTest::newRow("hamza on ya") << "رئيس"
                                     << "رييس";
        QTest::newRow("diacritics") << "مَدْرَسَةٌ"
                                    << "مدرسه";
        QTest::newRow("shadda and superscript alef") << "الرَّحْمٰن"
                                                     << "الرحمن";
        QTest::newRow("tatweel") << "كتـــاب"
                                 << "كتاب";
        QTest::newRow("arabic-indic digits") << "٢٠٢٤"
                                             << "2024";
        QTest::newRow("eastern digits") << "۱۲۳"
                                        << "123";
        QTest::newRow("latin case") << "Report ABC"
                                    << "report abc";
        // Quotes, percent, underscore and spaces pass through unchanged, so nothing in the folding
        // treats them as special.
        QTest::newRow("untouched") << "بيت 'x' 50%_"
                                   << "بيت 'x' 50%_";
    }

    void searchFormOfArabic()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QCOMPARE(KelSearchText(text), form);
        // The database's function maps the same table.
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT {archive}.kel_search_text(?)"), {text}).toString(), form);
    }

    // Concatenates every source character of the program's table into one string. Entries whose
    // target is zero are deletions: they add a character to `from` and nothing to `to`. A
    // character added to the table but not to the database function makes the two sides differ
    // here.
    void databaseFunctionMapsTheWholeTable()
    {
        QString from;
        QString to;
        for (int i = 0; i < SearchTextTableSize; ++i) {
            from += QChar(SearchTextTable[i].from);
            if (SearchTextTable[i].to)
                to += QChar(SearchTextTable[i].to);
        }
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT {archive}.kel_search_text(?)"), {from}).toString(), to);
    }

    void findsWhatReadersTreatAsTheSameWord_data()
    {
        // Text 5 is a decoy: its "50" and "axb" would match "5%" and "a_b" if % or _ acted as LIKE
        // wildcards, so only text 4 is expected for those rows.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("ids");
        const auto ids = [](const char* list) {
            return QString::fromLatin1(list).split(QLatin1Char(' '));
        };
        QTest::newRow("without hamza") << "احمد" << ids("1");
        QTest::newRow("with hamza") << "أحمد" << ids("1");
        QTest::newRow("without ta marbuta and harakat") << "مدرسه" << ids("2");
        QTest::newRow("alef maqsura typed as ya") << "مستشفي" << ids("3");
        QTest::newRow("two letters") << "شف" << ids("3");
        // "2024" finds text 3, written in Arabic-Indic digits, and text 4, written in ASCII,
        // because both sides fold digits.
        QTest::newRow("digits either way") << "2024" << ids("3 4");
        QTest::newRow("quote") << "'ب'" << ids("4");
        QTest::newRow("percent") << "5%" << ids("4");
        QTest::newRow("underscore") << "a_b" << ids("4");
        // Brackets and the star must match literally; no text contains "[*]", so nothing is found.
        QTest::newRow("glob characters") << "[*]" << QStringList();
        QTest::newRow("nothing typed lists every text") << "" << ids("1 2 3 4");
        QTest::newRow("no match") << "زرافة" << QStringList();
    }

    void findsWhatReadersTreatAsTheSameWord()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        addText(1, QStringLiteral("كتاب من أحمد إلى المدير"));
        addText(2, QStringLiteral("تقرير الـمَدْرَسَة السنوي"));
        addText(3, QStringLiteral("مستشفى المدينة ٢٠٢٤"));
        addText(4, QStringLiteral("رمز 'ب' بنسبة 5% a_b 2024"));
        addText(5, QStringLiteral("نص بنسبة 50 axb"));
        QStringList hits = found(typed);
        // An empty search lists all five texts; the decoy is dropped so the expected list can stay
        // 1 to 4.
        if (typed.isEmpty())
            hits.removeAll(QStringLiteral("5"));
        QCOMPARE(hits, ids);
    }

    // Text 71 has no document row of its own; its MASTERID 70 makes it report document 70 and that
    // document's project name, so both hits show DOCID 70 and the project "مراسلات".
    void aTextOfAFileBelongsToItsDocument()
    {
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (7, NULL, 'مراسلات')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (70, 7, 'كتاب')"));
        addText(70, QStringLiteral("كتاب وارد"));
        addText(71, QStringLiteral("صفحة من الكتاب"), 70);
        QCOMPARE(found(QStringLiteral("كتاب"), "DOCID"), (QStringList {QStringLiteral("70"), QStringLiteral("70")}));
        QCOMPARE(found(QStringLiteral("كتاب"), "MPARENTS"),
                 (QStringList {QStringLiteral("مراسلات"), QStringLiteral("مراسلات")}));
    }

    void aDocumentSavedInItsWindowIsFoundAtOnceAndGoneWithIt()
    {
        installMemo();
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (900, 1, 'مذكرة داخلية')"));
        // Nothing is found before the save, so the later hits come from the save itself.
        QVERIFY(found(QStringLiteral("اجتماع")).isEmpty());
        TTemplateForm form(db(), memoTemplate());
        BuildTemplateControls(form, memoTemplate(), QStringLiteral("مذكرة"));
        form.OpenFor(900);
        form.InputEdits.at(0)->setText(QStringLiteral("اجتماع الإدارة"));
        // QLineEdit::setText does not emit textEdited, so the signal is sent by hand as typing
        // would send it.
        Q_EMIT form.InputEdits.at(0)->textEdited(form.InputEdits.at(0)->text());
        form.Save();
        // Typed without hamza and with ha for ta marbuta, the saved "اجتماع الإدارة" is still
        // found.
        QCOMPARE(found(QStringLiteral("اجتماع الاداره")), QStringList {QStringLiteral("900")});
        // The document's name is searchable too, so the saved text row carries the name as well as
        // the field.
        QCOMPARE(found(QStringLiteral("داخليه")), QStringList {QStringLiteral("900")});
        // Saved again with another value: the old one is no longer found.
        form.InputEdits.at(0)->setText(QStringLiteral("ميزانية"));
        Q_EMIT form.InputEdits.at(0)->textEdited(form.InputEdits.at(0)->text());
        form.Save();
        QVERIFY(found(QStringLiteral("اجتماع")).isEmpty());
        QCOMPARE(found(QStringLiteral("ميزانيه")), QStringList {QStringLiteral("900")});

        // Deleting the document's contents also removes its text row, so the last value is no
        // longer found.
        KelDeleteDocumentContents(db(), 900, ResolveTemplate(db(), QVariant(), 1));
        QVERIFY(found(QStringLiteral("ميزانيه")).isEmpty());
    }

    // Document 901 has a name, notes and a TPL_MEMO row; 902 has only a name and no template row.
    void theRebuildWritesEveryDocumentsText()
    {
        installMemo();
        run(QStringLiteral(
            "INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, NOTES) VALUES (901, 1, 'أمر', 'عاجل')"));
        run(QStringLiteral("INSERT INTO {archive}.TPL_MEMO (ID, TOPIC) VALUES (901, 'صيانة المبنى')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (902, 1, 'إشعار')"));
        QList<int> progress;
        KelReindexSearchTexts(db(), [&progress](int done, int total) { progress << done << total; });
        // The callback receives (done, total) after each document: (1, 2) then (2, 2) for the two
        // documents.
        QCOMPARE(progress, (QList<int> {1, 2, 2, 2}));
        QCOMPARE(found(QStringLiteral("صيانه")), QStringList {QStringLiteral("901")});
        QCOMPARE(found(QStringLiteral("اشعار")), QStringList {QStringLiteral("902")});
        // The rebuilt text joins the name, the notes and then the template fields, separated by
        // single spaces.
        QCOMPARE(
            KelScalar(db(), QStringLiteral("SELECT MTEXT FROM {archive}.FULLSEARCH_MASTER WHERE ID = 901")).toString(),
            QStringLiteral("أمر عاجل صيانة المبنى"));
    }

    // The hit is text 904, a page whose master is 903; opening it must show 903's TPL_MEMO data.
    void aHitShowsItsDocumentsTemplateDataReadOnly()
    {
        installMemo();
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (903, 1, 'تعميم')"));
        run(QStringLiteral("INSERT INTO {archive}.TPL_MEMO (ID, TOPIC) VALUES (903, 'الدوام الصيفي')"));
        addText(904, QStringLiteral("صفحة التعميم"), 903);
        QString topic;
        bool readOnly = false;
        // Queued before the open button is pressed. It reads TOPIC and the first input's read-only
        // state, then rejects. Any other dialog is rejected without being read.
        m_dialogs->answerDialog([&](QDialog& dialog) {
            auto* form = qobject_cast<TTemplateForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            topic = form->MasterSet.AsString(QStringLiteral("TOPIC"));
            // readOnly stays false when the form has no inputs, so the check below fails in that
            // case too.
            readOnly = !form->InputEdits.isEmpty() && form->InputEdits.at(0)->isReadOnly();
            form->reject();
            return int(QDialog::Rejected);
        });
        QCOMPARE(found(QStringLiteral("التعميم")), QStringList{QStringLiteral("904")});
        m_screen->BitBtn2->click();
        QCOMPARE(topic, QStringLiteral("الدوام الصيفي"));
        QVERIFY(readOnly);
        // Closing the opened form asked no question, and the TPL_MEMO row count staying at 1 shows
        // that opening wrote no row.
        QVERIFY(m_dialogs->messageTexts().isEmpty()); // nothing to save, so no question on closing
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT count(*) FROM {archive}.TPL_MEMO")).toInt(), 1);
    }

    void theMatchIsFoundInTheShownText_data()
    {
        // start and length are counted in the shown text's own characters, marks and tatweel
        // included.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("hamza") << "قال أحمد شيئاً"
                               << "احمد" << 4 << 4;
        // "في " takes 3 characters, so the match starts at 3. Its five letters and five marks give
        // a length of 10, which covers the mark after the last letter.
        QTest::newRow("marks inside and after") << "في مَدْرَسَةٍ"
                                                << "مدرسه" << 3 << 10;
        // Four letters plus three tatweels give length 7.
        QTest::newRow("tatweel") << "كتـــاب"
                                 << "كتاب" << 0 << 7;
        // A missing or empty search word gives (0, 0).
        QTest::newRow("not there") << "بيت"
                                   << "دار" << 0 << 0;
        QTest::newRow("nothing typed") << "بيت"
                                       << "" << 0 << 0;
    }

    void theMatchIsFoundInTheShownText()
    {
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, start);
        QFETCH(int, length);
        QCOMPARE(KelFindSearchText(shown, typed), qMakePair(start, length));
    }

    void matchShownInItsContext_data()
    {
        // shown is the snippet displayed; marked is the part of it the match pair selects.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("marked");
        QTest::newRow("near the start: all of it")
            << "طلب إجازة سنوية" << "اجازة" << "طلب إجازة سنوية" << "إجازة";
        // When the match is far from the start, the snippet begins with an ellipsis and keeps only
        // the three words before the match.
        QTest::newRow("far in: three words before")
            << "السيد المدير العام المحترم\nتحية طيبة وبعد نرجو الموافقة على طلب إجازة"
            << "الموافقه" << "… طيبة وبعد نرجو الموافقة على طلب إجازة" << "الموافقة";
        // Newlines become spaces in the snippet; without a match the whole text is shown and
        // nothing is marked.
        QTest::newRow("no match") << "نص\nآخر" << "قرار" << "نص آخر" << "";
    }
    void matchShownInItsContext()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, marked);
        const TSearchContext context = KelSearchContext(text, typed);
        QCOMPARE(context.shown, shown);
        // The match pair indexes the snippet, not the original text.
        QCOMPARE(context.shown.mid(context.match.first, context.match.second), marked);
    }
};

KEL_TEST_MAIN(TestSearchFull)
#include "tst_db_search_full.moc"
