/*
 * Runs the preview dialog over a layouter that owns the growing document. The constructor lays out
 * rows until one page is complete, then a zero-interval timer calls layoutStep between events
 * until the layouter reports it has finished. Navigation lays out only as much as the requested
 * page needs, while Last, Print and Save as PDF call FinishLayout to lay out everything first. The
 * page view holds a reference to the layouter's document, so pages added later show up without
 * rebuilding it.
 */
#include "framework/report/KelRepPreviewU.h"

#include "core/KelDialogsU.h"
#include "framework/report/KelRepRenderU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

TKelRepPageView::TKelRepPageView(const TKelRepDocument& document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    setZoom(1.0);
}

void TKelRepPageView::setPage(int page)
{
    // The upper bound never drops below 0, so std::clamp always gets lo ≤ hi. With no pages yet,
    // the view stays on page 0.
    m_page = std::clamp(page, 0, std::max(0, int(m_document.Pages.size()) - 1));
    update();
}

void TKelRepPageView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    // The widget is sized to the paper in units times the zoom, so an 800×1100 paper at zoom 1.25
    // becomes 1000×1375 pixels inside the scroll area.
    setFixedSize((m_document.Paper * m_zoom).toSize());
    update();
}

void TKelRepPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white); // paper
    painter.setRenderHint(QPainter::Antialiasing);
    KelPaintReportPage(painter, m_document, m_page, m_zoom);
}

// Step returns true once the layout is finished, so the loop ends either when one page is complete
// or when a report shorter than a page is fully laid out.
TKelRepPreview::TKelRepPreview(std::unique_ptr<TKelRepLayouter> layouter, const QString& title, QWidget* parent)
    : QDialog(parent), m_layouter(std::move(layouter))
{
    // The first page, then the rest a step at a time between events.
    while (!m_layouter->Step(RowsPerStep) && m_layouter->CompletePages() < 1) {}
    // With interval 0 the timer fires whenever the event loop is idle, adding RowsPerStep rows per
    // turn. It starts only if the first-page loop did not already finish the report.
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &TKelRepPreview::layoutStep);
    if (!m_layouter->Finished())
        m_layoutTimer->start();
    setObjectName(QStringLiteral("KelRepPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("معاينة التقرير") : title);
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& caption, const char* name, auto handler) {
        auto* push = new QPushButton(caption, this);
        push->setObjectName(QLatin1String(name));
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, handler);
        bar->addWidget(push);
    };
    button(QStringLiteral("الأولى"), "First", [this] { ShowPage(0); });
    // At page 0 this asks for −1, which setPage clamps back to 0. Next past the end stops at the
    // last complete page.
    button(QStringLiteral("السابقة"), "Prior", [this] { ShowPage(m_view->Page() - 1); });
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    button(QStringLiteral("التالية"), "Next", [this] { ShowPage(m_view->Page() + 1); });
    button(QStringLiteral("الأخيرة"), "Last", [this] {
        FinishLayout();
        ShowPage(int(Document().Pages.size()) - 1);
    });
    button(QStringLiteral("تكبير"), "ZoomIn", [this] { ZoomBy(1.25); });
    button(QStringLiteral("تصغير"), "ZoomOut", [this] { ZoomBy(0.8); });
    button(QStringLiteral("طباعة"), "Print", [this] { PrintReport(); });
    button(QStringLiteral("حفظ PDF"), "SavePdf", [this] { SaveAsPdf(); });
    button(QStringLiteral("إغلاق"), "Close", [this] { accept(); });
    bar->addStretch();
    layout->addLayout(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new TKelRepPageView(Document(), m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    ShowPage(0);
}

TKelRepPreview::~TKelRepPreview() = default;

void TKelRepPreview::layoutStep()
{
    if (m_layouter->Step(RowsPerStep))
        m_layoutTimer->stop();
    showPageLabel();
}

void TKelRepPreview::FinishLayout()
{
    while (!m_layouter->Step(std::numeric_limits<int>::max())) {}
    m_layoutTimer->stop();
    showPageLabel();
}

void TKelRepPreview::ShowPage(int page)
{
    // Layout steps run only as far as needed. Asking for index 4 with 3 complete pages steps until
    // 5 pages exist or layout ends, and then min() falls back to the last complete page.
    while (page >= m_layouter->CompletePages() && !m_layouter->Step(RowsPerStep)) {}
    m_view->setPage(std::min(page, std::max(0, m_layouter->CompletePages() - 1)));
    showPageLabel();
}

void TKelRepPreview::showPageLabel()
{
    // The count of pages is known once the whole report is laid out.
    const QString page = QStringLiteral("صفحة %1").arg(m_view->Page() + 1);
    m_pageLabel->setText(m_layouter->Finished() ? page + QStringLiteral(" من %1").arg(Document().Pages.size()) : page);
}

void TKelRepPreview::ZoomBy(double factor)
{
    m_view->setZoom(m_view->Zoom() * factor);
}

void TKelRepPreview::PrintReport()
{
    // Printing needs every page, so layout is completed first. A missing printer surfaces as the
    // EKelError that KelPrintOnReportPrinter throws.
    FinishLayout();
    KelPrintOnReportPrinter(Document());
}

void TKelRepPreview::SaveAsPdf()
{
    QString path = KelDialogs().saveFileName(this, QStringLiteral("حفظ بصيغة PDF"),
                                             windowTitle() + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Layout is completed only after a name is chosen, so cancelling the file dialog costs no
    // layout work.
    FinishLayout();
    if (!KelReportToPdf(Document(), path))
        KelDialogs().message(this, TKelDialogs::Kind::Critical, QStringLiteral("خطأ"),
                             QStringLiteral("تعذرت كتابة الملف: ") + path);
}
