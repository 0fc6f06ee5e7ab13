/*
 * A read-only, right-to-left text pane that shows the recognised text of one page of an archive
 * file, as KelArchiveStore returns it.
 */
#include "archive/editor/RecognisedTextPaneU.h"

#include "archive/ArchiveStoreU.h"

#include <QTextOption>

const QString TRecognisedTextPane::NoTextYet = QStringLiteral("لم يتم التعرف على نصوص هذه الصفحة بعد");

TRecognisedTextPane::TRecognisedTextPane(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("RecognisedText"));
    setReadOnly(true);
    // The text cannot be edited but can still be selected by mouse and keyboard, so it can be
    // copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLayoutDirection(Qt::RightToLeft);
    // Lines start at the right edge, as the page's lines do.
    QTextOption lines = document()->defaultTextOption();
    lines.setTextDirection(Qt::RightToLeft);
    lines.setAlignment(Qt::AlignRight);
    document()->setDefaultTextOption(lines);
    setMinimumWidth(200);
}

void TRecognisedTextPane::ShowPage(TKelConnection& connection, const QVariant& file, int page)
{
    const QString text = KelArchiveStore::recognisedPageText(connection, file, page);
    // An empty result, meaning no text yet for this page, shows NoTextYet in place of a blank
    // pane.
    setPlainText(text.isEmpty() ? NoTextYet : text);
}
