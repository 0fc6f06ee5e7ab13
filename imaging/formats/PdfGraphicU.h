#pragma once
// PDF pages, read through poppler and written one image a page.

#include "imaging/formats/DibGraphicU.h"
#include "imaging/formats/PageWordsU.h"

#include <QPainter>
#include <QPdfWriter>

// PDF pages: read by rendering a page through poppler, written one image a page.
// Writing keeps the document open from SaveToStream through every AppendToStream
// on the same stream; the document is finished when the graphic is destroyed or
// FinishDocument is called, so the graphic must go before its stream is closed.
class TPdfGraphic : public TDibGraphic {
public:
    static constexpr int RenderDotsPerInch = 150;
    // The resolution pages are read at; a reading job may ask for another.
    int ReadDotsPerInch = RenderDotsPerInch;

    TPdfGraphic() = default;
    TPdfGraphic(const TPdfGraphic& other);
    ~TPdfGraphic() override;

    bool CanRead(const QByteArray& bytes) const override;
    int ImageCount(const QByteArray& bytes) const override;
    void LoadFromBytes(const QByteArray& bytes, int index = 0) override;
    std::optional<TImageHeader> ReadHeader(const QByteArray& bytes, int index = 0) const override;

    void SaveToStream(QIODevice& stream) override;
    void AppendToStream(QIODevice& stream) override;
    void FinishDocument();
    // Words written over the next page saved or appended, invisible but found by text tools (search,
    // copy, pdftotext); each word stretched over its box, the boxes scaled from the words' page size to
    // the page's.  Used by that page only.
    void SetTextLayer(TPageWords words) { m_textLayer = std::move(words); }

    // Holds poppler's global state ready while the result lives, so that processes
    // forked from the holder read PDF pages without setting it up again.
    static std::shared_ptr<void> KeepReaderReady();

    QString FormatName() const override { return QStringLiteral("PDF"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TPdfGraphic>(*this); }

private:
    void SetPageFromImage(QPdfWriter& writer) const;
    void DrawPage();
    void DrawTextLayer();

    QIODevice* m_stream = nullptr;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    TPageWords m_textLayer;
};
