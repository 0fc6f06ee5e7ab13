// The three searches on the sample archive, as a new user tries them: a
// document by a template field, a file by part of its name, a word written
// without hamza; each hit opened.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "archive/TemplateUnit.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/sample/SampleArchiveU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "archive/search/SearchDocs.h"
#include "archive/search/SearchFolders.h"
#include "archive/search/SearchFull.h"
#include "core/KelSetU.h"
#include "framework/lookup/KelLookUpU.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// Runs three searches on the sample archive through the real screens. Before each test, init
// starts the application and fills the sample archive; cleanup stops it afterwards. Each test
// takes its expected values from the filled data rather than from fixed counts. Where a hit is
// opened, a dialog script is queued first; it reads the opened editor or form and rejects it.
class TestSearchSample : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }

private Q_SLOTS:
    void init()
    {
        // When the application fails to start, the sample is not filled.
        if (!StartApp())
            return;
        KelFillSampleArchive(db());
    }

    void cleanup() { StopApp(); }

    void aDocumentByATemplateField()
    {
        const QString party = QStringLiteral("شركة النور للتجارة");
        // Uses the lowest project that holds a contract with this party, and counts that party's
        // contracts in that project. The expected count therefore follows the sample data.
        const QVariant project = scalar(QStringLiteral("SELECT min(D.PROJID) FROM {archive}.VYPROJ_DOCS D "
                                                       "JOIN {archive}.TPL_CONTRACT C ON C.ID = D.ID WHERE C.PARTY = ?"),
                                        {party});
        const int expected = scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS D JOIN {archive}.TPL_CONTRACT C "
                                                   "ON C.ID = D.ID WHERE C.PARTY = ? AND D.PROJID = ?"),
                                    {party, project})
                                 .toInt();
        // Guards against a sample with no such contract, where a count of zero would pass
        // trivially.
        QVERIFY(expected > 0);
        TFSearchDocs screen;
        // The search is limited to that project before the template's fields are shown, and the
        // PARTY field is then found by its object name.
        screen.DMZEditFind1->setText(project.toString());
        QVERIFY(screen.DMZEditFind1->Search());
        auto* field = screen.masterBox->findChild<QLineEdit*>(QStringLiteral("PARTY"));
        QVERIFY(field);
        field->setText(party);
        screen.BitBtn1->click();
        QCOMPARE(screen.VyQ->RecordCount(), expected);
    }

    void aFileByPartOfItsNameOpened()
    {
        TFSearchFolders screen;
        // Part of a name must be enough; the current result row's NAME must contain it.
        screen.eFileName->setText(QStringLiteral("مخطط"));
        screen.BitBtn1->click();
        QVERIFY(screen.VyQ->RecordCount() > 0);
        QVERIFY(screen.VyQ->AsString(QStringLiteral("NAME")).contains(QStringLiteral("مخطط")));
        QVariant opened;
        m_dialogs->answerDialog([&opened](QDialog& dialog) {
            if (auto* editor = qobject_cast<TEditImageForm*>(&dialog))
                opened = editor->FileId();
            return int(QDialog::Rejected);
        });
        // Opening the current hit must show the image editor for that row's file id.
        screen.BitBtn2->click();
        QCOMPARE(opened, screen.VyQ->Value(QStringLiteral("ID")));
    }

    void aWordWithoutHamzaFoundAndItsDocumentShown()
    {
        // Rebuilds the text rows first so the sample's documents are in the full-text search.
        KelReindexSearchTexts(db());
        TFSearchFull screen;
        // Typed without hamza and with ha for ta marbuta, it must still match the stored "مؤسسة
        // الأمل".
        screen.etxt->setText(QStringLiteral("مؤسسه الامل"));
        screen.BitBtn1->click();
        QVERIFY(screen.VyQ->RecordCount() > 0);
        QVERIFY(screen.VyQ->AsString(QStringLiteral("MTEXT")).contains(QStringLiteral("مؤسسة الأمل")));
        QString party;
        m_dialogs->answerDialog([&party](QDialog& dialog) {
            if (auto* form = qobject_cast<TTemplateForm*>(&dialog))
                party = form->MasterSet.AsString(QStringLiteral("PARTY"));
            return int(QDialog::Rejected);
        });
        screen.BitBtn2->click();
        QCOMPARE(party, QStringLiteral("مؤسسة الأمل للصيانة"));
    }
};

KEL_TEST_MAIN(TestSearchSample)
#include "tst_db_search_sample.moc"
