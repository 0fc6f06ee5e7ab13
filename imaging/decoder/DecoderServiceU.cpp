#include "imaging/decoder/DecoderServiceU.h"

#include "imaging/decoder/DecoderChannelU.h"
#include "imaging/decoder/DecoderMessagesU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/formats/PdfGraphicU.h"

#include <algorithm>
#include <csignal>
#include <new>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void LimitThisProcess(qint64 memoryCap)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the program
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit data{rlim_t(memoryCap), rlim_t(memoryCap)};
    ::setrlimit(RLIMIT_DATA, &data);
}

TDecodeReply Refused(EImageRefused::TReason reason)
{
    TDecodeReply reply;
    reply.Status = reason;
    return reply;
}

// Every page decoded within the limits; nothing comes back but the count.
int CheckImagesHere(const TGraphicFormats& formats, const QByteArray& bytes, TImageReadJob job)
{
    const int count = CountImagesHere(formats, bytes, job);
    for (job.Index = 0; job.Index < count; ++job.Index)
        ReadImageHere(formats, bytes, job);
    return count;
}

// The shared area the next page's pixels go into, made ready while the worker waits:
// fresh shared pages cost as much again as copying a page into them, and the pages of
// one file or one scan batch are mostly of one size.
class TSpareArea {
public:
    // An area of `size` bytes: the one made ready when it has that size, else a new one.
    TSharedArea Take(qint64 size)
    {
        m_lastSize = size;
        std::optional<TSharedArea> ready = std::exchange(m_ready, std::nullopt);
        return ready && ready->Size() == size ? std::move(*ready) : TSharedArea::Create(size);
    }

    // Makes an area of the last size ready; none past MaxBytes, so an idle worker holds little.
    void Prepare()
    {
        if (m_ready || m_lastSize <= 0 || m_lastSize > MaxBytes)
            return;
        try {
            m_ready.emplace(TSharedArea::Create(m_lastSize));
        } catch (const EKelError&) {
            // none ready: the next page makes its own
        }
    }

private:
    static constexpr qint64 MaxBytes = qint64(128) << 20;
    std::optional<TSharedArea> m_ready;
    qint64 m_lastSize = 0;
};

// The pages of a ReadPages request, read one after another from the file mapped once;
// a page that does not decode is answered as refused and the next one goes on.  Their
// pixels go into one area, each page's rows where PlacePages puts them.
void AnswerPages(const TDecodeRequest& request, const QByteArray& bytes, TDecodeReply& reply, TUniqueFd& pixels,
                 bool& exhausted, TSpareArea& spare)
{
    TImagePagesHere file(TGraphicFormats::Instance(), bytes, request.Job);
    const int count = std::clamp(request.PageCount, 1, TDecodeRequest::MaxPagesPerAnswer);
    std::vector<TReadImage> images;
    qint64 heldBytes = 0;
    TImageReadJob job = request.Job;
    for (; job.Index < request.Job.Index + count && heldBytes < TDecodeRequest::MaxAnswerBytes; ++job.Index) {
        TPageSlot& slot = reply.Pages.emplace_back();
        TReadImage& image = images.emplace_back();
        try {
            image = file.Read(job.Index);
            reply.Format = image.Format;
            slot.Page = LayoutOf(image.Graphic->Bitmap());
            heldBytes += PixelBytes(slot.Page);
        } catch (const EImageRefused& refused) {
            slot.Status = refused.Reason;
        } catch (const std::bad_alloc&) {
            slot.Status = EImageRefused::TooLarge;
            exhausted = true;
            break; // what the heap still holds goes back, then the worker ends
        } catch (const EKelError&) {
            slot.Status = EImageRefused::Damaged;
        }
    }
    const qint64 areaBytes = PlacePages(reply.Pages);
    if (areaBytes == 0)
        return; // no page read: no pixels to hand back
    TSharedArea area = spare.Take(areaBytes);
    for (qsizetype page = 0; page < reply.Pages.size(); ++page)
        if (images[size_t(page)].Graphic)
            CopyPixels(images[size_t(page)].Graphic->Bitmap(), area.Data() + reply.Pages[page].Offset);
    pixels.Reset(::dup(area.Handle()));
}

// Answers one request; the pixels of a read page go into a shared area.
// `exhausted` tells that the memory cap was reached on the way.
TDecodeReply Answer(const TDecodeRequest& request, const QByteArray& bytes, TUniqueFd& pixels, bool& exhausted,
                    TSpareArea& spare)
{
    TDecodeReply reply;
    try {
        const TGraphicFormats& formats = TGraphicFormats::Instance();
        if (request.Operation == TDecodeRequest::CountImages) {
            reply.Count = CountImagesHere(formats, bytes, request.Job);
            return reply;
        }
        if (request.Operation == TDecodeRequest::CheckImages) {
            reply.Count = CheckImagesHere(formats, bytes, request.Job);
            return reply;
        }
        if (request.Operation == TDecodeRequest::ReadPages) {
            AnswerPages(request, bytes, reply, pixels, exhausted, spare);
            return reply;
        }
        const TReadImage image = ReadImageHere(formats, bytes, request.Job);
        FIBITMAP* bitmap = image.Graphic->Bitmap();
        reply.Format = image.Format;
        reply.Page = LayoutOf(bitmap);
        TSharedArea area = spare.Take(PixelBytes(reply.Page));
        CopyPixels(bitmap, area.Data());
        pixels.Reset(::dup(area.Handle()));
    } catch (const EImageRefused& refused) {
        reply.Status = refused.Reason;
    } catch (const std::bad_alloc&) {
        reply.Status = EImageRefused::TooLarge;
        exhausted = true;
    } catch (const EKelError&) {
        reply.Status = EImageRefused::Damaged;
    }
    return reply;
}

// The worker's side: requests answered one after another in this process until the
// decoder goes away.  A worker that reached its memory cap answers and ends: what is
// left of its heap is not trusted with the next file.
[[noreturn]] void ServeAsWorker(TDecoderChannel channel)
{
    TSpareArea spare;
    for (;;) {
        QByteArray message;
        TUniqueFd input;
        if (channel.Receive(message, input) != TDecoderChannel::Received)
            ::_exit(0);
        TDecodeRequest request;
        TUniqueFd pixels;
        bool exhausted = false;
        const TDecodeReply reply = Decoded(message, request) && input.IsValid()
            ? Answer(request, TSharedArea::Open(std::move(input)).Bytes(), pixels, exhausted, spare)
            : Refused(EImageRefused::Damaged);
        if (!channel.Send(Encoded(reply), pixels.Get()) || exhausted)
            ::_exit(0);
        pixels.Reset();
        spare.Prepare();
    }
}

// The process that decodes, forked from the decoder (poppler's global state made ready
// once before, so PDF pages need no set-up per worker).  It is kept warm between files
// and replaced only after it has died: whatever a file does to it (a crash, an abort, a
// heap it overruns) ends with the worker, and the next file meets a fresh one.
class TDecodeWorker {
public:
    explicit TDecodeWorker(int programSocket) : m_programSocket(programSocket) {}
    ~TDecodeWorker() { Stop(); }

    // The worker's answer to a request, passed on as it is (the program checks it);
    // false when the worker died holding the request.
    bool Ask(const QByteArray& message, int input, QByteArray& answer, TUniqueFd& pixels)
    {
        if (!IsRunning() && !Start(input))
            return false;
        if (m_channel.Send(message, input) && m_channel.Receive(answer, pixels) == TDecoderChannel::Received)
            return true;
        Stop();
        return false;
    }

private:
    bool IsRunning()
    {
        if (ChildRuns(m_worker))
            return true;
        m_channel.Close();  // it died between files, or never ran
        return false;
    }

    // `input`: the file at hand, which the worker gets through the channel like any other
    // and so must not keep for its whole life.
    bool Start(int input)
    {
        auto [toWorker, workerEnd] = TDecoderChannel::Pair();
        const pid_t worker = ::fork();
        if (worker == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(m_programSocket);  // the program sees the decoder go when the decoder goes
            ::close(input);
            toWorker.Close();
            ServeAsWorker(TDecoderChannel(workerEnd.Release()));
        }
        if (worker < 0)
            return false;
        m_worker = worker;
        m_channel = std::move(toWorker);
        return true;
    }

    void Stop()
    {
        m_channel.Close();
        KillChild(m_worker);
    }

    const int m_programSocket;
    pid_t m_worker = -1;
    TDecoderChannel m_channel;
};

} // namespace

int RunImageDecoder(int socketFd, qint64 memoryCap)
{
    LimitThisProcess(memoryCap);
    const auto pdfReady = TPdfGraphic::KeepReaderReady();
    TDecoderChannel channel(socketFd);
    TDecodeWorker worker(socketFd);
    for (;;) {
        QByteArray message;
        TUniqueFd input;
        if (channel.Receive(message, input) != TDecoderChannel::Received)
            return 0;  // the program is gone
        QByteArray answer;
        TUniqueFd pixels;
        // A worker that died of something else just before it took the file (a signal from
        // outside, a heap a file before left overrun) gets the file a fresh worker: only a
        // file that ends two workers in a row is damaged.
        const bool answered = input.IsValid()
            && (worker.Ask(message, input.Get(), answer, pixels) || worker.Ask(message, input.Get(), answer, pixels));
        if (!answered)
            answer = Encoded(Refused(EImageRefused::Damaged));
        if (!channel.Send(answer, pixels.Get()))
            return 0;
    }
}
