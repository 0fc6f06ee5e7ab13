#pragma once
// The program's side of its decoder process: decodes files from outside away from the program.

#include "imaging/decoder/DecoderChannelU.h"
#include "imaging/decoder/DecoderMessagesU.h"
#include "imaging/formats/ImageReaderU.h"

#include <QString>
#include <mutex>
#include <vector>
#include <sys/types.h>

class TGraphicFormats;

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
    TReadImage Read(const TGraphicFormats& formats, const TSharedArea& bytes, const TImageReadJob& job);
    int Count(const QByteArray& bytes, const TImageReadJob& job);
    int Count(const TSharedArea& bytes, const TImageReadJob& job);
    // Up to `count` pages from job.Index on, in order, read in one trip with the file opened once;
    // at least one comes back, fewer than asked when their pixels fill an answer.  A page
    // that does not decode comes back refused and the next ones are still read.
    std::vector<TLoadedPage> ReadPages(const TGraphicFormats& formats, const TSharedArea& bytes,
                                       const TImageReadJob& job, int count);
    // Every page decoded, none handed back: the page count of a file that decodes whole.
    int Check(const TSharedArea& bytes, const TImageReadJob& job);

    // The file's bytes in a shared area, as the decoder takes them; no bytes are a damaged file.
    static TSharedArea SharedCopy(const QByteArray& bytes, const TImageReadJob& job);

    pid_t ProcessId() const { return m_child; }  // -1 while none runs
    // Starts the process now unless it runs.  A process inherits the priority of the thread that
    // starts it, and one started by a lowered background thread would keep every later decode low,
    // the person's own too: the program's own threads call this before they start such threads.
    void EnsureRunning();

    // VYDMS_DECODER, else "vydms-decoder" beside the running program, else the one of the build tree.
    static QString ProgramPath();

    ~TImageDecoder();

private:
    struct TExchange;
    TExchange Ask(const TDecodeRequest& request, const TSharedArea& input);
    int PageCountOf(TDecodeRequest::TOperation operation, const TSharedArea& bytes, const TImageReadJob& job);
    void Start();
    void Stop();
    bool IsRunning();

    std::mutex m_lock;
    pid_t m_child = -1;
    TDecoderChannel m_channel;
};
