#pragma once
// The program's side of its decoder process: decodes files from outside away from the program.

#include "imaging/decoder/DecoderChannelU.h"
#include "imaging/formats/ImageReaderU.h"

#include <QString>
#include <mutex>
#include <sys/types.h>

class TGraphicFormats;
struct TDecodeRequest;

// The program's decoder process: files from outside are decoded there, so that a
// file that crashes a decoder, aborts it or eats its memory is reported as damaged
// and the program goes on.  The process is started at first use, kept running
// between files and started again after it dies; it decodes in a worker process of
// its own, kept warm between files and replaced after it dies.
class TImageDecoder {
public:
    static TImageDecoder& Instance();

    static constexpr qint64 DefaultMemoryCap = qint64(3) << 30;
    static constexpr int DefaultReplyTimeoutMs = 120000;

    // Settings (KelReadImagingSettings), read when the process (re)starts.
    QString Program;                           // empty: found at first use (see ProgramPath)
    qint64 MemoryCap = DefaultMemoryCap;       // data memory granted to the process
    int ReplyTimeoutMs = DefaultReplyTimeoutMs;  // a file that keeps it busy longer is damaged

    TReadImage Read(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job);
    int Count(const QByteArray& bytes, const TImageReadJob& job);
    // Every page decoded, none handed back: the page count of a file that decodes whole.
    int Check(const TSharedArea& bytes, const TImageReadJob& job);

    pid_t ProcessId() const { return m_child; }  // -1 while none runs

    // VYDMS_DECODER, else "vydms-decoder" beside the running program, else the one of the build tree.
    static QString ProgramPath();

    ~TImageDecoder();

private:
    struct TExchange;
    TExchange Ask(const TDecodeRequest& request, const QByteArray& bytes);
    TExchange Ask(const TDecodeRequest& request, const TSharedArea& input);
    void Start();
    void Stop();
    bool IsRunning();

    std::mutex m_lock;
    pid_t m_child = -1;
    TDecoderChannel m_channel;
};
