#pragma once
// Printing an image: the printer it needs and the image printer.

#include "imaging/print/PrintLayoutU.h"

#include <QImage>
#include <QPainter>
#include <memory>

class QPrinter;
class TDibGraphic;

// What the image printer needs of a printer.
class TPrinterDevice {
public:
    virtual ~TPrinterDevice() = default;
    virtual TPrinterMetrics Metrics() = 0;
    virtual void SetLandscape(bool landscape) = 0;
    virtual void BeginDocument(const QString& title) = 0;
    virtual void DrawImage(const QImage& image, const QRect& target) = 0;
    virtual void EndDocument() = 0;
    virtual void AbortDocument() = 0;
};

// A Qt printer (a CUPS queue or a PDF file).
class TQPrinterDevice : public TPrinterDevice {
public:
    explicit TQPrinterDevice(QPrinter& printer) : m_printer(printer) {}

    TPrinterMetrics Metrics() override;
    void SetLandscape(bool landscape) override;
    void BeginDocument(const QString& title) override;
    void DrawImage(const QImage& image, const QRect& target) override;
    void EndDocument() override;
    void AbortDocument() override;

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

// Sizes, places and prints one image on one sheet.
class TDibGraphicPrinter {
public:
    explicit TDibGraphicPrinter(QPrinter& printer);
    explicit TDibGraphicPrinter(std::unique_ptr<TPrinterDevice> device);

    int SizeMode() const { return m_mode; }
    void SetSizeMode(int mode);  // also reads the printer's metrics again
    const TPrinterMetrics& Metrics() const { return m_currentMetrics; }

    double Width = 5.0;   // inches, modes 2 and 4
    double Height = 5.0;  // inches, modes 3 and 4
    double LeftMargin = 0.0;
    double TopMargin = 0.0;
    bool ManageJob = true;  // set the orientation and open and close the job here
    QString Title;

    void Print(const TDibGraphic& image);

private:
    std::unique_ptr<TPrinterDevice> m_device;
    int m_mode = psmFullPage;
    TPrinterMetrics m_currentMetrics;
};
