#include "imaging/decoder/DecoderServiceU.h"

#include "imaging/decoder/DecoderChannelU.h"
#include "imaging/decoder/DecoderMessagesU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/formats/PdfGraphicU.h"

#include <csignal>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Answers one request; the pixels of a read page go into a new shared area.
TDecodeReply Answer(const TDecodeRequest& request, const QByteArray& bytes, TUniqueFd& pixels)
{
    TDecodeReply reply;
    try {
        const TGraphicFormats& formats = TGraphicFormats::Instance();
        if (request.Operation == TDecodeRequest::CountImages) {
            reply.Count = CountImagesHere(formats, bytes, request.Job);
            return reply;
        }
        const TReadImage image = ReadImageHere(formats, bytes, request.Job);
        FIBITMAP* bitmap = image.Graphic->Bitmap();
        reply.Format = image.Format;
        reply.Page = LayoutOf(bitmap);
        TSharedArea area = TSharedArea::Create(PixelBytes(reply.Page));
        CopyPixels(bitmap, area.Data());
        pixels.Reset(::dup(area.Handle()));
    } catch (const EImageRefused& refused) {
        reply.Status = refused.Reason;
    } catch (const std::bad_alloc&) {
        reply.Status = EImageRefused::TooLarge;
    } catch (const EKelError&) {
        reply.Status = EImageRefused::Damaged;
    }
    return reply;
}

TDecodeReply Refused(EImageRefused::TReason reason)
{
    TDecodeReply reply;
    reply.Status = reason;
    return reply;
}

// Runs one request in a worker process of its own: whatever a file does to it (a crash,
// an abort, a heap it overruns) ends with the worker, and the next file meets a clean
// one.  The worker answers over a socket of its own; one that ends without answering
// leaves the file refused as damaged.
TDecodeReply AnswerInWorker(const TDecodeRequest& request, TUniqueFd input, TUniqueFd& pixels)
{
    auto [fromWorker, workerEnd] = TDecoderChannel::Pair();
    const pid_t worker = ::fork();
    if (worker == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        fromWorker.Close();
        TDecoderChannel toDecoder(workerEnd.Release());
        TUniqueFd decoded;
        const TDecodeReply reply = Answer(request, TSharedArea::Open(std::move(input)).Bytes(), decoded);
        toDecoder.Send(Encoded(reply), decoded.Get());
        ::_exit(0);  // nothing of the file's doing runs after the answer
    }
    workerEnd.Reset();
    if (worker < 0)
        return Refused(EImageRefused::TooLarge);
    QByteArray answer;
    TDecodeReply reply;
    const bool answered = fromWorker.Receive(answer, pixels) == TDecoderChannel::Received && Decoded(answer, reply);
    ::waitpid(worker, nullptr, 0);
    if (answered)
        return reply;
    pixels.Reset();
    return Refused(EImageRefused::Damaged);
}

} // namespace

int RunImageDecoder(int socketFd, qint64 memoryCap)
{
    LimitThisProcess(memoryCap);
    const auto pdfReady = TPdfGraphic::KeepReaderReady();
    TDecoderChannel channel(socketFd);
    for (;;) {
        QByteArray message;
        TUniqueFd input;
        if (channel.Receive(message, input) != TDecoderChannel::Received)
            return 0;  // the program is gone
        TDecodeRequest request;
        TUniqueFd pixels;
        const TDecodeReply reply = Decoded(message, request) && input.IsValid()
            ? AnswerInWorker(request, std::move(input), pixels)
            : Refused(EImageRefused::Damaged);
        if (!channel.Send(Encoded(reply), pixels.Get()))
            return 0;
    }
}
