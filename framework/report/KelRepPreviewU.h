#pragma once
// The report preview: a report's pages one at a time, with page navigation,
// zoom, printing and saving as PDF.  It shows the first page as soon as it is
// laid out and lays out the rest while the person looks.
#include "framework/report/KelRepEngineU.h"

#include <QDialog>

#include <memory>

class QLabel;
class QScrollArea;
class QTimer;

// Draws one page of a document at a zoom.
class TKelRepPageView : public QWidget {
    Q_OBJECT
public:
    TKelRepPageView(const TKelRepDocument& document, QWidget* parent = nullptr);
    int Page() const { return m_page; }
    void setPage(int page);
    double Zoom() const { return m_zoom; }
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TKelRepDocument& m_document;
    int m_page = 0;
    double m_zoom = 1.0;
};

class TKelRepPreview : public QDialog {
    Q_OBJECT
public:
    // Rows laid out before the first page shows, and per later step.
    static constexpr int RowsPerStep = 200;

    TKelRepPreview(std::unique_ptr<TKelRepLayouter> layouter, const QString& title, QWidget* parent = nullptr);
    ~TKelRepPreview() override;

    // The pages laid out so far (all of them once FinishLayout has run).
    const TKelRepDocument& Document() const { return m_layouter->Document(); }
    void FinishLayout();
    TKelRepPageView* PageView() const { return m_view; }
    void ShowPage(int page);
    void ZoomBy(double factor);
    // Prints on the report printer.
    void PrintReport();
    // Asks for a file name and writes the report as PDF there.
    void SaveAsPdf();

private:
    void layoutStep();
    void showPageLabel();

    std::unique_ptr<TKelRepLayouter> m_layouter;
    QTimer* m_layoutTimer = nullptr;
    TKelRepPageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
};
