// The mailbox on a few messages: the flag filters on refresh, flags flipped by a click and written at
// once, the grouping by recipient with its group rows, the pictures and bold rows, the colour schemes.
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelTestFixturesU.h"

#include "archive/mail/MailGroupModelU.h"
#include "archive/mail/mailBoxU.h"
#include "core/KelSetU.h"
#include "framework/actions/KelactionsU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeView>

// The screen is built in init after the rows exist. cleanup resets it before StopApp, so its
// datasets go before the application.
class TestMailbox : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<TmailBoxf> m_screen;

    // The attachment flag is always 'no'. The read flag is a QVariant so a typed null can store a
    // database NULL.
    void addMessage(int id, const QString& to, const QVariant& read, const QString& important, const QString& marked)
    {
        db().exec(
            QStringLiteral("INSERT INTO {archive}.MAIL (ID, MAILFROM, MAILTO, MAILTILE, MAILSUBJECT, MAILATTACHEMENT, "
                           "MAILISREAD, MAILISIMPORTANT, MAILISMARKED) VALUES (?, ?, ?, ?, ?, 'no', ?, ?, ?)"),
            {id, QStringLiteral("قسم الأرشيف %1").arg(id), to, QStringLiteral("عنوان %1").arg(id),
             QStringLiteral("موضوع الرسالة %1").arg(id), read, important, marked});
    }

    // Reads the table directly, bypassing the screen, so checks see what a click really wrote.
    QVariant stored(int id, const QString& field)
    {
        return KelScalar(db(), QStringLiteral("SELECT %1 FROM {archive}.MAIL WHERE ID = ?").arg(field), {id});
    }

    // Sorted so the checks ignore the order in which the grouped list shows rows.
    QList<int> listedIds()
    {
        QList<int> ids;
        for (int row = 0; row < m_screen->VyQ->RecordCount(); ++row)
            ids << m_screen->VyQ->RowValue(row, m_screen->VyQ->FieldIndex(QStringLiteral("ID"))).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Returns -1 when no group has that value; index(-1, 0) then gives an invalid index.
    int groupOf(const QString& recipient)
    {
        for (int group = 0; group < m_screen->MailGroups->groupCount(); ++group)
            if (m_screen->MailGroups->groupValue(group) == recipient)
                return group;
        return -1;
    }

    // The list's cell of message `id` in the column of `field`.
    QModelIndex cellOf(int id, const QString& field)
    {
        // Finds the VyQ row by ID and maps that row's source-model cell through MailGroups into
        // the tree. This relies on VyQ rows and source-model rows sharing numbers. An absent id
        // yields an invalid index.
        TKelSet* list = m_screen->VyQ;
        for (int row = 0; row < list->RecordCount(); ++row)
            if (list->RowValue(row, list->FieldIndex(QStringLiteral("ID"))).toInt() == id) {
                const TKelSetModel* source = m_screen->VyDBGrid1->kelModel();
                return m_screen->MailGroups->mapFromSource(source->index(row, source->columnOf(field)));
            }
        return QModelIndex();
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp())
            return;
        // أحمد: three messages, one read; فاطمة: two, both read.
        addMessage(1, QStringLiteral("أحمد"), QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("no"));
        addMessage(2, QStringLiteral("أحمد"), QStringLiteral("no"), QStringLiteral("no"), QStringLiteral("yes"));
        // Message 3 has a NULL read flag. The group text counts it as unread (2 unread: ids 2 and
        // 3), yet its cell shows the read picture.
        addMessage(3, QStringLiteral("أحمد"), QVariant(QMetaType(QMetaType::QString)), QStringLiteral("yes"),
                   QStringLiteral("yes"));
        addMessage(4, QStringLiteral("فاطمة"), QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("no"));
        addMessage(5, QStringLiteral("فاطمة"), QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("yes"));
        // InitScreen, PrepareScreen and OpenData run in that order before any test touches the
        // screen.
        m_screen = std::make_unique<TmailBoxf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        m_screen->OpenData();
    }

    void cleanup()
    {
        m_screen.reset();
        StopApp();
    }

    void opensWithTitleAndEveryMessage()
    {
        QCOMPARE(m_screen->Title, QStringLiteral("البريد الالكتروني"));
        QCOMPARE(listedIds(), (QList<int> {1, 2, 3, 4, 5}));
    }

    void flagFilters_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("important");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QList<int>>("ids");
        // A ticked box keeps only rows whose flag is 'yes', and boxes combine with AND. Read gives
        // 1, 4, 5, since NULL id 3 is not 'yes'. Important and marked gives only 3. All three give
        // nothing, since 1 is not marked.
        QTest::newRow("none") << false << false << false << QList<int> {1, 2, 3, 4, 5};
        QTest::newRow("مهم") << false << true << false << QList<int> {1, 3};
        QTest::newRow("المقروء") << true << false << false << QList<int> {1, 4, 5};
        QTest::newRow("علامة") << false << false << true << QList<int> {2, 3, 5};
        QTest::newRow("مهم and علامة") << false << true << true << QList<int> {3};
        QTest::newRow("all three") << true << true << true << QList<int> {};
    }

    void flagFilters()
    {
        QFETCH(bool, read);
        QFETCH(bool, important);
        QFETCH(bool, marked);
        QFETCH(QList<int>, ids);
        m_screen->CheckBox1->setChecked(read);
        m_screen->CheckBox2->setChecked(important);
        m_screen->CheckBox3->setChecked(marked);
        QCOMPARE(listedIds(), (QList<int> {1, 2, 3, 4, 5})); // a box takes effect on the next refresh only
        // Only this refresh applies the boxes set above.
        m_screen->VyRActions->RefreshData();
        QCOMPARE(listedIds(), ids);
    }

    void clickOnEmptyReadFlagWritesNoThenYes()
    {
        // A NULL flag first becomes 'no' and then 'yes', so each click writes at once.
        m_screen->VyDBGrid1CellClick(cellOf(3, QStringLiteral("MAILISREAD")));
        QCOMPARE(stored(3, QStringLiteral("MAILISREAD")).toString(), QStringLiteral("no"));
        m_screen->VyDBGrid1CellClick(cellOf(3, QStringLiteral("MAILISREAD")));
        QCOMPARE(stored(3, QStringLiteral("MAILISREAD")).toString(), QStringLiteral("yes"));
    }

    void clickFlipsOnlyFlagCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Marked and important flip. Attachment and sender keep their values after a click.
        QTest::newRow("marked") << QStringLiteral("MAILISMARKED") << QStringLiteral("no") << QStringLiteral("yes");
        QTest::newRow("important") << QStringLiteral("MAILISIMPORTANT") << QStringLiteral("yes")
                                   << QStringLiteral("no");
        QTest::newRow("attachment") << QStringLiteral("MAILATTACHEMENT") << QStringLiteral("no")
                                    << QStringLiteral("no");
        QTest::newRow("sender") << QStringLiteral("MAILFROM") << QStringLiteral("قسم الأرشيف 1")
                                << QStringLiteral("قسم الأرشيف 1");
    }

    void clickFlipsOnlyFlagCells()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(stored(1, field).toString(), before);
        m_screen->VyDBGrid1CellClick(cellOf(1, field));
        QCOMPARE(stored(1, field).toString(), after);
        // Browse afterwards means the click left no pending edit behind its write.
        QCOMPARE(m_screen->VyQ->State(), TKelSetState::Browse);
    }

    void clickOnGroupRowChangesNothing()
    {
        // A group row maps to no source row, so a click there must neither edit nor post.
        m_screen->VyDBGrid1CellClick(m_screen->MailGroups->index(groupOf(QStringLiteral("أحمد")), 0));
        QCOMPARE(m_screen->VyQ->State(), TKelSetState::Browse);
        QCOMPARE(stored(1, QStringLiteral("MAILISREAD")).toString(), QStringLiteral("yes"));
    }

    void groupRowsCountUnreadAndAreBoldWhenAnyIs()
    {
        TMailGroupModel* groups = m_screen->MailGroups;
        // Two recipients give two groups, each listing its messages as child rows.
        QCOMPARE(groups->groupCount(), 2);
        const QModelIndex ahmad = groups->index(groupOf(QStringLiteral("أحمد")), 0);
        QCOMPARE(groups->rowCount(ahmad), 3);
        // The text is the column title, the recipient, the item count and the unread count. The
        // group is bold because it has unread messages.
        QCOMPARE(ahmad.data().toString(), QStringLiteral("المستقبل: أحمد (3 Item(s), 2 unread)"));
        QVERIFY(ahmad.data(Qt::FontRole).value<QFont>().bold());
        const QModelIndex fatima = groups->index(groupOf(QStringLiteral("فاطمة")), 0);
        // With nothing unread, the unread part is left out and the row is not bold.
        QCOMPARE(fatima.data().toString(), QStringLiteral("المستقبل: فاطمة (2 Item(s))"));
        QVERIFY(!fatima.data(Qt::FontRole).value<QFont>().bold());
    }

    void groupTextFollowsAFlagClick()
    {
        // Message 2 becomes read, so أحمد drops from 2 unread to 1.
        m_screen->VyDBGrid1CellClick(cellOf(2, QStringLiteral("MAILISREAD"))); // "no" → "yes"
        const QModelIndex ahmad = m_screen->MailGroups->index(groupOf(QStringLiteral("أحمد")), 0);
        QCOMPARE(ahmad.data().toString(), QStringLiteral("المستقبل: أحمد (3 Item(s), 1 unread)"));
    }

    void groupText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("text");
        QTest::newRow("unread") << QStringLiteral("المستقبل") << 2
                                << QStringLiteral("المستقبل: خالد (3 Item(s), 2 unread)");
        QTest::newRow("all read") << QStringLiteral("المستقبل") << 0 << QStringLiteral("المستقبل: خالد (3 Item(s))");
        // An empty title drops the "title: " prefix and leaves the rest unchanged.
        QTest::newRow("no column") << QString() << 1 << QStringLiteral("خالد (3 Item(s), 1 unread)");
    }

    void groupText()
    {
        QFETCH(QString, title);
        QFETCH(int, unread);
        QFETCH(QString, text);
        QCOMPARE(KelMailGroupText(title, QStringLiteral("خالد"), 3, unread), text);
    }

    void groupsFoldAndUnfold()
    {
        QTreeView* tree = m_screen->VyMailTree;
        const QModelIndex ahmad = m_screen->MailGroups->index(groupOf(QStringLiteral("أحمد")), 0);
        // Groups start expanded, with the group row spanning the first column across the view.
        // Collapsing one leaves the other open.
        QVERIFY(tree->isExpanded(ahmad));
        QVERIFY(tree->isFirstColumnSpanned(ahmad.row(), QModelIndex()));
        tree->collapse(ahmad);
        QVERIFY(!tree->isExpanded(ahmad));
        QVERIFY(tree->isExpanded(m_screen->MailGroups->index(groupOf(QStringLiteral("فاطمة")), 0)));
    }

    void messageCellsShowPicturesAndBoldReadRows_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("picture");
        QTest::newRow("unread") << 2 << QStringLiteral("MAILISREAD") << QStringLiteral("mail-unread");
        QTest::newRow("read") << 1 << QStringLiteral("MAILISREAD") << QStringLiteral("mail-read");
        QTest::newRow("empty read flag") << 3 << QStringLiteral("MAILISREAD") << QStringLiteral("mail-read");
        QTest::newRow("important") << 1 << QStringLiteral("MAILISIMPORTANT") << QStringLiteral("mail-mark-important");
        // An empty icon name means no picture is shown for that flag state.
        QTest::newRow("not important") << 2 << QStringLiteral("MAILISIMPORTANT") << QString();
        QTest::newRow("marked") << 2 << QStringLiteral("MAILISMARKED") << QStringLiteral("starred");
        QTest::newRow("no attachment") << 2 << QStringLiteral("MAILATTACHEMENT") << QString();
    }

    void messageCellsShowPicturesAndBoldReadRows()
    {
        QFETCH(int, id);
        QFETCH(QString, field);
        QFETCH(QString, picture);
        const QModelIndex cell = cellOf(id, field);
        QCOMPARE(cell.data(Qt::DecorationRole).value<QIcon>().name(), picture);
        // Flag cells show only a picture and never text.
        QCOMPARE(cell.data(Qt::DisplayRole), QVariant());
        const bool read = stored(id, QStringLiteral("MAILISREAD")).toString() == QLatin1String("yes");
        // The sender cell is bold exactly when the stored read flag is 'yes'. So NULL-flagged
        // message 3 is not bold.
        QCOMPARE(cellOf(id, QStringLiteral("MAILFROM")).data(Qt::FontRole).value<QFont>().bold(), read);
    }

    void subjectFollowsTheCurrentMessage()
    {
        // Moving the tree's current cell loads that message's subject into the memo.
        m_screen->VyMailTree->setCurrentIndex(cellOf(4, QStringLiteral("MAILFROM")));
        QCOMPARE(m_screen->DBMemo1->toPlainText(), QStringLiteral("موضوع الرسالة 4"));
    }

    void screenshotShowsGroupsFolded()
    {
        // A fixed size and processEvents settle the layout before rects are measured and the grab
        // is saved.
        m_screen->resize(1100, 600);
        m_screen->show();
        m_screen->VyMailTree->collapse(m_screen->MailGroups->index(groupOf(QStringLiteral("فاطمة")), 0));
        QApplication::processEvents();
        QVERIFY(m_screen->VyMailTree->visualRect(cellOf(1, QStringLiteral("MAILFROM"))).isValid());
        QVERIFY(!m_screen->VyMailTree->visualRect(cellOf(4, QStringLiteral("MAILFROM"))).isValid()); // folded away
        QVERIFY(KelSaveScreenshot(m_screen->grab().toImage(), QStringLiteral("mailbox.png")));
    }

    void colourSchemes_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QColor>("line");
        QTest::addColumn<QColor>("panel");
        // The item is the ComboBox1 index. Blue has no panel colour (an invalid QColor), and index
        // 4 has no scheme at all.
        QTest::newRow("Blue") << 0 << QColor(0x65, 0x93, 0xCF) << QColor();
        QTest::newRow("Blue 2010") << 3 << QColor(0x84, 0x9D, 0xBD) << QColor(0xDA, 0xE6, 0xF5);
    }

    void colourSchemes()
    {
        QFETCH(int, item);
        QFETCH(QColor, line);
        QFETCH(QColor, panel);
        const std::optional<TMailColourScheme> scheme = KelMailColourScheme(item);
        QVERIFY(scheme);
        QCOMPARE(scheme->Line, line);
        QCOMPARE(scheme->Panel, panel);
        // 553633434 carries a top byte: the colour is its low three bytes.
        QCOMPARE(KelColourOfInteger(553633434), QColor(0x9A, 0xC6, 0xFF));
        QVERIFY(!KelMailColourScheme(4));
        m_screen->ComboBox1->setCurrentIndex(item);
        // Choosing the item recolours the group rows with the scheme's GroupFont; index(0, 0) is a
        // group row.
        QCOMPARE(m_screen->MailGroups->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), scheme->GroupFont);
    }
};

KEL_TEST_MAIN(TestMailbox)
#include "tst_db_mailbox.moc"
