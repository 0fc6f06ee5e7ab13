// Paths inside right-to-left text: the leading "/" shows at the path's start,
// left of what follows it, in a right-to-left line.
#include "KelTestMainU.h"

#include "core/KelSetModelU.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace {
// Where a right-to-left line draws the character at `position` of `text`: its glyph's left edge.
qreal pathTextDrawnAt(const QString& text, int position)
{
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    const QList<QGlyphRun> glyphs = line.glyphRuns(position, 1);
    return glyphs.isEmpty() ? -1 : glyphs.constFirst().boundingRect().left();
}
} // namespace

class TestPathText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leadingSlashStaysLeftOfThePath_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("path");
        QTest::newRow("path alone") << QString() << QStringLiteral("/home/user/export.zip");
        QTest::newRow("after Arabic words")
            << QStringLiteral("قاعدة البيانات: ") << QStringLiteral("/var/lib/vydms.sqlite");
        QTest::newRow("Arabic folder names") << QStringLiteral("مسار: ") << QStringLiteral("/home/مستخدم/ملف.zip");
    }

    void leadingSlashStaysLeftOfThePath()
    {
        QFETCH(QString, before);
        QFETCH(QString, path);
        const QString shown = before + KelPathText(path);
        const int slash = int(shown.indexOf(QLatin1Char('/')));
        // Read left to right: the slash, then what follows it.
        QVERIFY(pathTextDrawnAt(shown, slash) < pathTextDrawnAt(shown, slash + 1));
        QVERIFY(pathTextDrawnAt(shown, slash + 1) < pathTextDrawnAt(shown, slash + 2));
    }

    void thePathItselfIsUnchanged()
    {
        const QString path = QStringLiteral("/home/user/export.zip");
        QString shown = KelPathText(path);
        shown.remove(QChar(0x2066)).remove(QChar(0x2069));
        QCOMPARE(shown, path);
        QCOMPARE(KelPathText(QString()), QString());
    }
};

KEL_TEST_MAIN(TestPathText)
#include "tst_path_text.moc"
