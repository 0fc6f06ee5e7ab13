#pragma once
// The report preview: a laid-out report's pages one at a time, with page
// navigation, zoom, printing and saving as PDF.
#include "framework/report/KelRepEngineU.h"

#include <QDialog>

class QLabel;
class QScrollArea;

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
    TKelRepPreview(TKelRepDocument document, const QString& title, QWidget* parent = nullptr);

    const TKelRepDocument& Document() const { return m_document; }
    TKelRepPageView* PageView() const { return m_view; }
    void ShowPage(int page);
    void ZoomBy(double factor);
    // Prints on the report printer.
    void PrintReport();
    // Asks for a file name and writes the report as PDF there.
    void SaveAsPdf();

private:
    TKelRepDocument m_document;
    TKelRepPageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
};
