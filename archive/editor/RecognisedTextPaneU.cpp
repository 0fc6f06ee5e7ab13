#include "archive/editor/RecognisedTextPaneU.h"

#include "archive/ArchiveStoreU.h"

const QString TRecognisedTextPane::NoTextYet = QStringLiteral("لم يتم التعرف على نصوص هذه الصفحة بعد");

TRecognisedTextPane::TRecognisedTextPane(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("RecognisedText"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(200);
}

void TRecognisedTextPane::ShowPage(TKelConnection& connection, const QVariant& file, int page)
{
    const QString text = KelArchiveStore::recognisedPageText(connection, file, page);
    setPlainText(text.isEmpty() ? NoTextYet : text);
}
