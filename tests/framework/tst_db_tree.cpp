// The data-bound tree over a self-referencing table: what a load shows, and
// the tree and the dataset's cursor following each other.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "framework/tree/KelTreeU.h"

// Each test runs between init and cleanup, so every test starts from a freshly created table N, a
// newly opened dataset and a tree that is not yet bound to it.
class TestDbTree : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    std::unique_ptr<TKelSet> m_set;
    // The tree and the dataset are separate owners here, and cleanup releases the tree before the
    // dataset it was bound to.
    std::unique_ptr<TKelDbTree> m_tree;

    // An invalid current index yields an empty QVariant, so with no focused node this returns an
    // empty string instead of failing.
    QString focusedKey() const
    {
        return m_tree->currentIndex().data(TKelDbTreeModel::KeyRole).toString();
    }

    // Every node as "key<parent key" in tree order, depth first.
    QStringList shape(const QStandardItem* parent) const
    {
        QStringList nodes;
        for (int row = 0; row < parent->rowCount(); ++row) {
            const QStandardItem* node = parent->child(row);
            // Children of the invisible root are labelled "top", so top-level nodes read as
            // "key<top".
            const QString above = parent == m_tree->treeModel().invisibleRootItem()
                ? QStringLiteral("top") : parent->data(TKelDbTreeModel::KeyRole).toString();
            nodes << node->data(TKelDbTreeModel::KeyRole).toString() + QLatin1Char('<') + above;
            // The recursion appends a node's whole subtree right after the node itself, which
            // gives depth-first pre-order. For example, "1<top" is followed by "2<1" and then
            // "3<2" before the next top-level node.
            nodes << shape(node);
        }
        return nodes;
    }

private Q_SLOTS:
    void init()
    {
        // If the database cannot be opened, the table, dataset and tree are not built.
        if (!OpenDatabase(QStringLiteral("tree"), false))
            return;
        m_connection->exec(QStringLiteral("CREATE TABLE N (ID INTEGER, PRNT INTEGER, NAME VARCHAR(50), LVL INTEGER)"));
        const QString insert = QStringLiteral("INSERT INTO N VALUES (?, ?, ?, 1)");
        // The rows cover the edge cases the load test checks. Row 4 is its own parent, row 5
        // points to a parent 99 that does not exist, row 6 hangs under that orphan, and row 0 has
        // parent 0.
        const QList<QVariantList> rows = {
            {1, 0, QStringLiteral("root A")},    {2, 1, QStringLiteral("child A1")}, {3, 2, QStringLiteral("grandchild")},
            {4, 4, QStringLiteral("own parent")}, {5, 99, QStringLiteral("orphan")},  {6, 5, QStringLiteral("under orphan")},
            {0, 0, QStringLiteral("zero")},       {7, 0, QStringLiteral("root B")},
        };
        for (const QVariantList& row : rows)
            m_connection->exec(insert, row);
        m_set = std::make_unique<TKelSet>();
        m_set->setKelServerDB(m_connection.get());
        m_set->setKelExcludFlds({QString()});
        m_set->setKelTblName(QStringLiteral("N"));
        m_set->setCommandText(QStringLiteral("SELECT * FROM N ORDER BY ID"));
        m_set->Open();
        m_tree = std::make_unique<TKelDbTree>();
        m_tree->DBOpt.IDParent = QStringLiteral("prnt");
        m_tree->DBOpt.ViewName = QStringLiteral("NAME");
        // LVL is 1 in every row, so a level of 3 reported for node 3 cannot come from this column.
        m_tree->DBOpt.ImgIdxName = QStringLiteral("LVL");
    }

    void cleanup()
    {
        m_tree.reset();
        m_set.reset();
        CloseDatabase();
    }

    void loadShowsRowsUnderKnownParents()
    {
        m_tree->setDataSet(m_set.get());
        // Nodes 1 and 7 have parent 0 and appear at the top, and the self-parented node 4 also
        // appears at the top. Node 5, its child 6 and row 0 are left out of the tree entirely.
        QCOMPARE(shape(m_tree->treeModel().invisibleRootItem()),
                 (QStringList{QStringLiteral("1<top"), QStringLiteral("2<1"), QStringLiteral("3<2"),
                              QStringLiteral("4<top"), QStringLiteral("7<top")}));
        // The level role reflects depth: 1 sits at level 1, 2 under it at level 2, and 3 under
        // that at level 3.
        QCOMPARE(m_tree->treeModel().NodeOf(QStringLiteral("3"))->data(TKelDbTreeModel::LevelRole).toInt(), 3);
        QCOMPARE(m_tree->treeModel().NodeOf(QStringLiteral("3"))->text(), QStringLiteral("grandchild"));
    }

    void loadKeepsTheCurrentRowAndFocusesIt()
    {
        // The cursor is placed on row 3 before binding, so the load starts with a current row that
        // is not the first.
        QVERIFY(m_set->Locate(QStringLiteral("ID"), 3));
        m_tree->setDataSet(m_set.get());
        // Binding the tree must not move the dataset's cursor.
        QCOMPARE(m_set->AsString(QStringLiteral("ID")), QStringLiteral("3"));
        QCOMPARE(focusedKey(), QStringLiteral("3"));
        QCOMPARE(m_tree->CurrentKey(), QStringLiteral("3"));
    }

    void treeAndCursorFollowEachOther()
    {
        m_tree->setDataSet(m_set.get());
        // Moving the cursor moves the tree's focus to the matching node.
        QVERIFY(m_set->Locate(QStringLiteral("ID"), 7));
        QCOMPARE(focusedKey(), QStringLiteral("7"));
        // In the other direction, focusing a node moves the cursor to that node's row.
        m_tree->setCurrentIndex(m_tree->treeModel().NodeOf(QStringLiteral("2"))->index());
        QCOMPARE(m_set->AsString(QStringLiteral("ID")), QStringLiteral("2"));
        // A scroll to the row whose key is already current leaves the focus alone.
        m_tree->setCurrentIndex(QModelIndex());
        // The cursor is still on row 2, whose key was already current, so re-announcing it leaves
        // the cleared focus alone.
        Q_EMIT m_set->currentChanged(m_set->CurrentRow());
        QVERIFY(!m_tree->currentIndex().isValid());
        // In ID order, the row after 2 is 3, and the focus follows this real cursor move.
        m_set->Next();
        QCOMPARE(focusedKey(), QStringLiteral("3"));
    }

    void postDoesNotReloadButReopenDoes()
    {
        m_tree->setDataSet(m_set.get());
        QVERIFY(m_set->Locate(QStringLiteral("ID"), 7));
        m_set->SetValue(QStringLiteral("NAME"), QStringLiteral("renamed"));
        m_set->Post();
        // Posting the edit leaves the already built node with its old caption.
        QCOMPARE(m_tree->treeModel().NodeOf(QStringLiteral("7"))->text(), QStringLiteral("root B"));
        m_set->Close();
        // Closing the dataset empties the tree model.
        QCOMPARE(m_tree->treeModel().rowCount(), 0);
        m_set->Open();
        // Reopening reloads the tree from the table, which now holds the posted name.
        QCOMPARE(m_tree->treeModel().NodeOf(QStringLiteral("7"))->text(), QStringLiteral("renamed"));
    }
};

KEL_TEST_MAIN(TestDbTree)
#include "tst_db_tree.moc"
