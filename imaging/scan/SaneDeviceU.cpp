/*
 * Wraps the SANE C API. TSaneSession initialises the library for its lifetime and lists the
 * devices, and TSaneDevice owns one open handle. Options are looked up by name among the active
 * ones, then read or set through their descriptors. A scan runs Start, then ReadFrame per frame,
 * then Cancel, which the destructor also calls before closing. Start records the process's thread
 * count, so that LetReaderSettle can wait for a backend's reader thread before the page end is
 * read or the scan cancelled.
 */
#include "imaging/scan/SaneDeviceU.h"

#include "imaging/ImagingErrorU.h"

#include <QDir>
#include <QElapsedTimer>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Threads of this process now.
int ThreadsOfProcess()
{
    // Each entry under /proc/self/task is one thread of the process, so this count is
    // Linux-specific.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// Backends built on SANE's thread helpers stop their reader thread with an asynchronous
// cancel, at the end of a page and on sane_cancel.  Cancelled while it starts or leaves,
// inside the C library's allocator, the thread leaves the allocator locked and a later
// thread of the process hangs.  So before either, give the reader thread time to end on its
// own (every byte read) or to block writing into its full pipe (a page given up).
void TSaneDevice::LetReaderSettle(int milliseconds) const
{
    QElapsedTimer waited;
    waited.start();
    // Polls each millisecond until the count falls back to what Start saw or the time runs out. A
    // timeout is not reported, and the caller goes on regardless.
    while (ThreadsOfProcess() > m_threadsBeforeStart && waited.elapsed() < milliseconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString SaneStatusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// ---- TSaneSession

TSaneSession::TSaneSession()
{
    SANE_Int version = 0;
    // Raising here means the destructor never runs, so sane_exit is called only after a successful
    // sane_init.
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        throw EImagingError(QStringLiteral("Unable to load SANE data source manager. Install the Debian package libsane1"));
}

TSaneSession::~TSaneSession()
{
    sane_exit();
}

QList<TScanSourceInfo> TSaneSession::Devices() const
{
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        throw EImagingError(QStringLiteral("Unable to open SANE source manager"));
    QList<TScanSourceInfo> devices;
    // The array ends with a null pointer. Its strings are copied into QStrings because the list
    // belongs to SANE.
    for (; *list; ++list) {
        const SANE_Device& d = **list;
        devices.append({QString::fromLocal8Bit(d.name), QString::fromLocal8Bit(d.vendor),
                        QString::fromLocal8Bit(d.model), QString::fromLocal8Bit(d.type)});
    }
    return devices;
}

// ---- TSaneDevice

TSaneDevice::TSaneDevice(const QString& name)
{
    if (sane_open(name.toLocal8Bit().constData(), &m_handle) != SANE_STATUS_GOOD || !m_handle)
        throw EImagingError(QStringLiteral("Unable to open SANE source"));
}

TSaneDevice::~TSaneDevice()
{
    // Cancel runs first, so an open page's reader gets its settle time before the handle closes.
    Cancel();
    sane_close(m_handle);
}

const SANE_Option_Descriptor* TSaneDevice::Descriptor(int index) const
{
    // Index 0 is SANE's option-count option, and OptionIndex returns -1 for an unknown name. Both
    // give null, so callers check only the pointer.
    return index > 0 ? sane_get_option_descriptor(m_handle, index) : nullptr;
}

int TSaneDevice::OptionIndex(const char* name) const
{
    // Options are numbered from 1 until the descriptor comes back null. An inactive option counts
    // as absent, and the first active match wins.
    for (int i = 1; const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i); ++i)
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
            return i;
    return -1;
}

bool TSaneDevice::HasOption(const char* name) const
{
    return OptionIndex(name) > 0;
}

QStringList TSaneDevice::StringChoices(const char* name) const
{
    QStringList choices;
    const SANE_Option_Descriptor* d = Descriptor(OptionIndex(name));
    if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            choices << QString::fromLocal8Bit(*s);
    return choices;
}

QList<int> TSaneDevice::WordChoices(const char* name) const
{
    QList<int> choices;
    const SANE_Option_Descriptor* d = Descriptor(OptionIndex(name));
    if (d && d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
        for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
            choices << int(d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.word_list[i]) : d->constraint.word_list[i]);
    return choices;
}

bool TSaneDevice::SetOption(const char* name, const QVariant& value)
{
    const int index = OptionIndex(name);
    const SANE_Option_Descriptor* d = Descriptor(index);
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    SANE_Word word = 0;
    QByteArray text;
    void* data = &word;
    switch (d->type) {
    case SANE_TYPE_BOOL: word = value.toBool() ? SANE_TRUE : SANE_FALSE; break;
    // Integer options take the rounded number, so 299.6 sets 300.
    case SANE_TYPE_INT: word = SANE_Word(qRound(value.toDouble())); break;
    case SANE_TYPE_FIXED: word = SANE_FIX(value.toDouble()); break;
    case SANE_TYPE_STRING:
        text = value.toString().toLocal8Bit();
        // The string buffer is padded with NULs to at least the option's size: "Gray" for a
        // 32-byte option is passed as 32 bytes. Longer text keeps its own length plus one
        // terminator.
        text.resize(std::max<qsizetype>(text.size() + 1, d->size), '\0');
        data = text.data();
        break;
    default: return false;
    }
    return sane_control_option(m_handle, index, SANE_ACTION_SET_VALUE, data, nullptr) == SANE_STATUS_GOOD;
}

double TSaneDevice::NumberOption(const char* name) const
{
    const int index = OptionIndex(name);
    const SANE_Option_Descriptor* d = Descriptor(index);
    SANE_Word word = 0;
    // Any failure, including a non-numeric option, gives 0.
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)
        || sane_control_option(m_handle, index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : word;
}

SANE_Status TSaneDevice::Start()
{
    // The count is taken before sane_start, so any thread the backend starts for this page shows
    // up as an excess.
    m_threadsBeforeStart = ThreadsOfProcess();
    const SANE_Status status = sane_start(m_handle);
    PageOpen = status == SANE_STATUS_GOOD;
    return status;
}

SANE_Status TSaneDevice::ReadFrame(TSaneFrame& frame)
{
    SANE_Status status = sane_get_parameters(m_handle, &frame.Parameters);
    if (status != SANE_STATUS_GOOD)
        return status;
    if (frame.Parameters.lines > 0)
        frame.Data.reserve(qsizetype(frame.Parameters.lines) * frame.Parameters.bytes_per_line);
    // lines is -1 when the backend does not know the page length. Then nothing is reserved and the
    // settle wait never happens.
    const qsizetype expected = frame.Parameters.lines > 0 ? qsizetype(frame.Parameters.lines) * frame.Parameters.bytes_per_line : -1;
    SANE_Byte buffer[64 * 1024];
    for (;;) {
        if (expected > 0 && frame.Data.size() >= expected)
            LetReaderSettle(1000);
        SANE_Int length = 0;
        status = sane_read(m_handle, buffer, sizeof buffer, &length);
        if (status != SANE_STATUS_GOOD)
            break;
        // Bytes are appended to whatever frame.Data already holds.
        frame.Data.append(reinterpret_cast<const char*>(buffer), length);
    }
    // Only end of file marks the page as read. Any other failure leaves it open, so Cancel still
    // waits for the reader.
    if (status == SANE_STATUS_EOF)
        PageOpen = false;
    return status == SANE_STATUS_EOF ? SANE_STATUS_GOOD : status;
}

void TSaneDevice::Cancel()
{
    // The wait happens only for an open page, but sane_cancel is called every time.
    if (PageOpen)
        LetReaderSettle(100);
    PageOpen = false;
    sane_cancel(m_handle);
}
