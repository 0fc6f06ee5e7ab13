#pragma once
// One SANE session and device: listing, options, reading frames.

#include "imaging/scan/SanePageU.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <sane/sane.h>

// A device as SANE lists it.
struct TScanSourceInfo {
    QString Name;  // what opens it
    QString Vendor;
    QString Model;
    QString Type;
};

// The SANE library, initialised for the life of the object; the configuration
// (SANE_CONFIG_DIR, dll.conf) is read at each start.
class TSaneSession {
public:
    TSaneSession();  // raises when SANE cannot start
    ~TSaneSession();
    TSaneSession(const TSaneSession&) = delete;
    TSaneSession& operator=(const TSaneSession&) = delete;

    QList<TScanSourceInfo> Devices() const;
};

// One open device.  Reading may run on another thread than opening and closing, but
// never at the same time.
class TSaneDevice {
public:
    explicit TSaneDevice(const QString& name);  // raises when it cannot be opened
    ~TSaneDevice();
    TSaneDevice(const TSaneDevice&) = delete;
    TSaneDevice& operator=(const TSaneDevice&) = delete;

    bool HasOption(const char* name) const;
    QStringList StringChoices(const char* name) const;
    QList<int> WordChoices(const char* name) const;
    // Sets an option that exists and is active; a number goes to integer and fixed options alike.
    bool SetOption(const char* name, const QVariant& value);
    double NumberOption(const char* name) const;  // 0 when absent

    SANE_Status Start();
    // Reads one whole frame after Start; a status other than good or end of file ends it.
    SANE_Status ReadFrame(TSaneFrame& frame);
    void Cancel();

private:
    void LetReaderSettle(int milliseconds) const;
    int OptionIndex(const char* name) const;
    const SANE_Option_Descriptor* Descriptor(int index) const;

    SANE_Handle m_handle = nullptr;
    int m_threadsBeforeStart = 0;
    std::atomic<bool> PageOpen{false};  // started and not read to its end
};

// SANE's text for a status.
QString SaneStatusText(SANE_Status status);
