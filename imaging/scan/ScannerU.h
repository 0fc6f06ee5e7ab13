#pragma once
// The process's scanner: settings, the device choice and acquisition page by page.

#include "imaging/formats/DibGraphicU.h"
#include "imaging/scan/SaneDeviceU.h"

#include <QFile>
#include <functional>
#include <memory>

class QObject;
class QWidget;

// The caller's record for one acquisition; the scanner only hands it back with each page.
// Reset it (`Info = TScanInfo{}`) before every acquisition.
struct TScanInfo {
    bool MultiPage = false;
    std::unique_ptr<TDibGraphic> OutputGraphic;  // the writer of the output file
    QString OutputFileName;
    std::unique_ptr<QFile> OutputStream;
    int PageCount = 0;
};

// Called on the user-interface thread for each page, in the order the pages were scanned.
// The page is the callee's: it can hand it on (to a viewer) without a copy.
using TScannedPageEvent = std::function<void(QObject* context, std::unique_ptr<TDibGraphic> page,
                                             double xResolution, TScanInfo& info, double yResolution)>;

// Picks a device among those listed; empty when the user cancels.
using TScanSourceChooser = std::function<QString(const QList<TScanSourceInfo>& devices)>;

// The one scanner of the process, over SANE.  Its settings persist between acquisitions.
class TScanner {
public:
    static TScanner& Instance();  // created on first use
    TScanner();                   // raises "Only one scanner object is permitted" for a second one
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // Settings.  SANE devices have no user interface of their own to show, so
    // ShowUserInterface is kept for the callers but changes nothing.
    bool ShowUserInterface = true;
    double XResolution = 200;
    double YResolution = 200;
    bool UseFeeder = false;
    int PixelType() const { return m_currentPixelType; }
    void SetPixelType(int pixelType);  // raises "Invalid image type" outside 0..5
    QString ProductName() const { return m_product; }
    void SetProductName(const QString& name);  // kept to 32 characters

    // True when SANE starts and lists at least one device; never raises.
    bool Available() const;
    // Lets the user pick the device later scans use; the dialog unless a chooser is set.
    void SelectSource();
    TScanSourceChooser SourceChooser;
    QString SelectedSource() const { return m_selected; }

    void OpenSource();  // the selected device, else the first one listed
    bool IsSourceOpen() const { return m_device != nullptr; }
    // Scans until the device has no more pages; `context`, when a window, stays disabled meanwhile.
    void Acquire(TScanInfo& info, const TScannedPageEvent& onPage, QObject* context);
    void CloseSource();  // harmless when none is open

private:
    void ApplySettings();
    bool ScansFromFeeder() const;
    // The open source's session, or a new one for a moment: SANE must not start twice.
    std::shared_ptr<TSaneSession> UseSession() const;

    int m_currentPixelType = 0;
    QString m_product;
    QString m_selected;
    std::shared_ptr<TSaneSession> m_session;
    std::unique_ptr<TSaneDevice> m_device;
};
