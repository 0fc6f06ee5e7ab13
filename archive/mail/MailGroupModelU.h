#pragma once
// The mailbox's messages grouped by recipient as a tree: each group is a row of its own that folds and
// unfolds, titled with its value, its number of messages and how many of them are unread.
#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <vector>

class TKelSetModel;

// The stored values of a message's flags.
inline const QString MailFlagYes = QStringLiteral("yes");
inline const QString MailFlagNo = QStringLiteral("no");

// How many messages of a group are read ("yes") and how many are not (any other value).
struct TMailReadCount {
    int Read = 0;
    int Unread = 0;
};

// A group row's text: "title: value (n Item(s), u unread)", or "… (n Item(s))" when none is unread;
// without a title the value stands alone.
QString KelMailGroupText(const QString& title, const QString& value, int count, int unread);
// A flag after a click on its cell: "no" becomes "yes", anything else (an empty flag too) "no".
QString KelFlippedMailFlag(const QString& value);

class TMailGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The picture of a cell by its value; a null icon shows none.
    using TPicture = std::function<QIcon(const QString& value)>;

    explicit TMailGroupModel(QObject* parent = nullptr);

    // Groups the rows of `source` by the field `groupField`; the field `readField` counts unread ones
    // and makes read rows bold.  Within a group, rows follow `sortFields` ascending.
    void setSource(TKelSetModel* source, const QString& groupField, const QString& readField,
                   const QStringList& sortFields);
    // A column that shows a picture instead of its text, with a picture in its title.
    void setPictureColumn(const QString& field, TPicture picture, const QIcon& titlePicture);
    void setGroupColour(const QColor& colour);

    int groupCount() const { return int(m_groups.size()); }
    QString groupValue(int group) const { return m_groups.at(group).value; }
    TMailReadCount readCount(int group) const;
    QString groupText(int group) const;
    bool isGroup(const QModelIndex& index) const { return index.isValid() && index.internalId() == 0; }
    // The source row and column of a message cell; invalid for a group row.
    QModelIndex mapToSource(const QModelIndex& index) const;
    QModelIndex mapFromSource(const QModelIndex& source) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TGroup {
        QString value;
        std::vector<int> rows; // source rows, in display order
    };
    struct TPictureColumn {
        TPicture picture;
        QIcon title;
    };

    void rebuild();
    void sourceChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QString sourceText(int row, int field) const;
    int fieldOf(const QString& name) const;
    const TPictureColumn* pictureOf(int column) const;

    QPointer<TKelSetModel> m_source;
    QString m_groupField;
    QString m_readField;
    QStringList m_sortFields;
    QHash<QString, TPictureColumn> m_pictures; // by upper-case field name
    QColor m_groupColour;
    std::vector<TGroup> m_groups;
    std::vector<std::pair<int, int>> m_place; // source row → (group, position)
};
