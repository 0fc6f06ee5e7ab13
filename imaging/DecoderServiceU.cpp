/*
 * Runs in a separate decoder process. It limits itself first, then loops, reading requests from a
 * socket channel, each with a descriptor of a shared area holding the file's bytes. Each request
 * is answered with an encoded reply and, for a decoded page, a new shared area holding its pixels.
 * Decoding failures become a status in the reply instead of ending the loop; the loop ends,
 * returning 0, only when a receive or a send fails.
 */
#include "imaging/DecoderServiceU.h"

#include "imaging/DecoderChannelU.h"
#include "imaging/DecoderMessagesU.h"
#include "imaging/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"

#include <csignal>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

void LimitThisProcess(qint64 memoryCap)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the program
    // A core limit of zero means a crash writes no core dump of the file being decoded.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Allocations past the data limit fail; a std::bad_alloc from them is answered as TooLarge
    // below.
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
        // pixels holds its own duplicate of the area's handle, so the descriptor stays open for
        // the send whatever area does with its own.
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

} // namespace

int RunImageDecoder(int socketFd, qint64 memoryCap)
{
    LimitThisProcess(memoryCap);
    TDecoderChannel channel(socketFd);
    for (;;) {
        QByteArray message;
        TUniqueFd input;
        if (channel.Receive(message, input) != TDecoderChannel::Received)
            return 0;  // the program is gone
        TDecodeRequest request;
        TDecodeReply reply;
        TUniqueFd pixels;
        // A message that does not decode, or one that arrives without a descriptor, is answered
        // Damaged without any decoding.
        if (Decoded(message, request) && input.IsValid())
            reply = Answer(request, TSharedArea::Open(std::move(input)).Bytes(), pixels);
        else
            reply.Status = EImageRefused::Damaged;
        if (!channel.Send(Encoded(reply), pixels.Get()))
            return 0;
    }
}
