#pragma once
// The editor's pane "النص المستخرج": the text recognised on the page shown, beside the picture, to read,
// select and copy, never to edit.
#include "db/KelConnectionU.h"

#include <QPlainTextEdit>

class TRecognisedTextPane : public QPlainTextEdit {
public:
    explicit TRecognisedTextPane(QWidget* parent = nullptr);

    // The page's text, or a line saying that it has not been recognised yet.
    void ShowPage(TKelConnection& connection, const QVariant& file, int page);

    static const QString NoTextYet;
};
