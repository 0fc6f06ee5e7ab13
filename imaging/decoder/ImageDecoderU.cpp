/*
 * Decodes files in a separate process. Requests go over a socket channel with the file's bytes in
 * a shared area. Answers may carry a descriptor of another shared area holding the decoded pixels,
 * and bitmaps are made over it. Ask holds the lock for the whole exchange: it starts the process
 * when none runs, tries once more after a lost process, and turns timeouts, unreadable answers and
 * refusals into exceptions. Read, ReadPages, Count and Check each build their result on one Ask.
 */
#include "imaging/decoder/ImageDecoderU.h"

#include "imaging/decoder/DecoderMessagesU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// The descriptor number on which the decoder finds its end of the socket; Start also passes it as
// the --socket argument.
constexpr int DecoderSocketFd = 3;

EImageRefused Damaged(const TImageReadJob& job)
{
    return EImageRefused(EImageRefused::Damaged, job.FileName);
}

// The program's graphic of that format over the bitmap; null without a bitmap.
std::unique_ptr<TDibGraphic> GraphicOver(const TGraphicFormats& formats, const QString& format, TBitmapPtr bitmap)
{
    if (!bitmap)
        return nullptr;
    auto graphic = formats.CreateForExtension(format);
    graphic->AdoptBitmap(std::move(bitmap));
    return graphic;
}

// A page's refusal as the decoder gave it; one it cannot have given counts as damage.
int KnownRefusal(qint32 status)
{
    // Used only for a page that got no graphic, so a status of 0 also becomes Damaged, for example
    // when the format was not admitted.
    return status == EImageRefused::TooLarge || status == EImageRefused::Locked ? status : EImageRefused::Damaged;
}

} // namespace

// The decoded reply, together with the pixel area's descriptor; that descriptor stays invalid when
// the decoder sent none.
struct TImageDecoder::TExchange {
    TDecodeReply Reply;
    TUniqueFd Pixels;
};

TImageDecoder& TImageDecoder::Instance()
{
    static TImageDecoder decoder;
    return decoder;
}

TImageDecoder::~TImageDecoder()
{
    Stop();
}

QString TImageDecoder::ProgramPath()
{
    // A non-empty environment variable wins outright and is not checked for being executable.
    if (const QString chosen = qEnvironmentVariable("VYDMS_DECODER"); !chosen.isEmpty())
        return chosen;
    // /proc/self/exe resolves to the running program, so canonicalPath gives its directory.
    const QString beside = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/vydms-decoder");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(KEL_DECODER_BUILD_PATH);
}

bool TImageDecoder::IsRunning()
{
    if (ChildRuns(m_child))
        return true;
    m_channel.Close();  // it died between files, or never ran
    return false;
}

void TImageDecoder::EnsureRunning()
{
    // EnsureRunning takes the same lock as Ask, so it cannot start a second process while an
    // exchange runs.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!IsRunning())
        Start();
}

void TImageDecoder::Start()
{
    const QByteArray program = QFile::encodeName(Program.isEmpty() ? ProgramPath() : Program);
    const QByteArray memory = QByteArray::number(MemoryCap);
    auto [channel, pairEnd] = TDecoderChannel::Pair();
    // Kept clear of the number it gets in the decoder, where dup2 must really copy it.
    const TUniqueFd childEnd(::fcntl(pairEnd.Get(), F_DUPFD_CLOEXEC, DecoderSocketFd + 1));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd.Get(), DecoderSocketFd);  // dup2 drops close-on-exec
    // What a damaged file makes the decoders' libraries say is not the program's to print: the program
    // reports the file itself.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray socket = QByteArray::number(DecoderSocketFd);
    char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("--socket"),
                               const_cast<char*>(socket.constData()), const_cast<char*>("--memory"),
                               const_cast<char*>(memory.constData()), nullptr};
    pid_t child = -1;
    // posix_spawn returns the error number rather than setting errno, hence strerror(failure).
    // childEnd is closed in the parent when Start returns, which leaves the child the only holder
    // of that end.
    const int failure = ::posix_spawn(&child, program.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        throw EImagingError(QStringLiteral("تعذر تشغيل برنامج قراءة الصور %1: %2")
                                .arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(failure))));
    m_child = child;
    m_channel = std::move(channel);
}

void TImageDecoder::Stop()
{
    m_channel.Close();
    KillChild(m_child);
}

TSharedArea TImageDecoder::SharedCopy(const QByteArray& bytes, const TImageReadJob& job)
{
    if (bytes.isEmpty())
        throw Damaged(job);
    TSharedArea area = TSharedArea::Create(bytes.size());
    std::memcpy(area.Data(), bytes.constData(), size_t(bytes.size()));
    return area;
}

TImageDecoder::TExchange TImageDecoder::Ask(const TDecodeRequest& request, const TSharedArea& input)
{
    if (input.Size() == 0)
        throw Damaged(request.Job);
    // The request is encoded before the lock is taken, which keeps the locked stretch to the
    // exchange itself.
    const QByteArray message = Encoded(request);

    std::lock_guard<std::mutex> guard(m_lock);
    TExchange exchange;
    // A decoder may die of something else just before or while it takes the file (a
    // signal from outside): the file gets a second decoder, and only a file that ends
    // two decoders in a row is damaged.
    for (int attempt = 0;; ++attempt) {
        if (!IsRunning())
            Start();
        QByteArray answer;
        TDecoderChannel::TReceived received = TDecoderChannel::PeerGone;
        // A failed Send leaves received at PeerGone, so a dead socket is handled like a lost
        // process.
        if (m_channel.Send(message, input.Handle()))
            received = m_channel.Receive(answer, exchange.Pixels, ReplyTimeoutMs);
        // An answer that arrives but does not decode also falls through to Stop and a retry. A
        // timeout on the first attempt throws at once, while a lost process gets one fresh decoder
        // before the file counts as damaged.
        if (received == TDecoderChannel::Received && Decoded(answer, exchange.Reply))
            break;
        Stop();
        if (received == TDecoderChannel::TimedOut || attempt == 1)
            throw Damaged(request.Job);  // it kept the decoder busy too long, or killed it twice
    }
    const qint32 status = exchange.Reply.Status;
    // Only a reply that decoded and reported status 0 gets past these checks.
    if (status == EImageRefused::TooLarge || status == EImageRefused::Locked)
        throw EImageRefused(EImageRefused::TReason(status), request.Job.FileName);
    if (status != 0)
        throw Damaged(request.Job);
    return exchange;
}

TReadImage TImageDecoder::Read(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job)
{
    return Read(formats, SharedCopy(bytes, job), job);
}

TReadImage TImageDecoder::Read(const TGraphicFormats& formats, const TSharedArea& bytes, const TImageReadJob& job)
{
    TExchange exchange = Ask({TDecodeRequest::ReadImage, job}, bytes);
    const TDecodeReply& reply = exchange.Reply;
    // Even with status 0, a format the job does not admit, or a missing pixel area, is treated as
    // damage.
    if (!job.Formats.contains(reply.Format) || !exchange.Pixels.IsValid())
        throw Damaged(job);
    auto graphic =
        GraphicOver(formats, reply.Format,
                    BitmapFrom(reply.Page, std::make_shared<TSharedArea>(TSharedArea::Open(std::move(exchange.Pixels))),
                               job.Limits));
    // GraphicOver gives null when BitmapFrom yields no bitmap.
    if (!graphic)
        throw Damaged(job);
    return {reply.Format, std::move(graphic)};
}

std::vector<TLoadedPage> TImageDecoder::ReadPages(const TGraphicFormats& formats, const TSharedArea& bytes,
                                                  const TImageReadJob& job, int count)
{
    TExchange exchange = Ask({TDecodeRequest::ReadPages, job, count}, bytes);
    const TDecodeReply& reply = exchange.Reply;
    // Fewer pages than asked is allowed; none, or more than count, is not.
    if (reply.Pages.isEmpty() || reply.Pages.size() > count)
        throw Damaged(job);
    std::shared_ptr<TSharedArea> pixels;
    if (exchange.Pixels.IsValid())
        pixels = std::make_shared<TSharedArea>(TSharedArea::Open(std::move(exchange.Pixels)));
    const bool formatAdmitted = job.Formats.contains(reply.Format);
    std::vector<TLoadedPage> pages;
    for (const TPageSlot& slot : reply.Pages) {
        TLoadedPage& page = pages.emplace_back();
        // Statuses 0, TooLarge, 0 give a graphic, a TooLarge refusal and a graphic. One bad page
        // does not stop the ones after it.
        if (slot.Status == 0 && formatAdmitted && pixels)
            page.Graphic = GraphicOver(formats, reply.Format, BitmapFrom(slot.Page, pixels, job.Limits, slot.Offset));
        if (!page.Graphic)
            page.Refusal = KnownRefusal(slot.Status);
    }
    return pages;
}

int TImageDecoder::PageCountOf(TDecodeRequest::TOperation operation, const TSharedArea& bytes, const TImageReadJob& job)
{
    const int count = Ask({operation, job}, bytes).Reply.Count;
    // A count below one means the file holds no image, so it is reported as damaged.
    if (count < 1)
        throw Damaged(job);
    return count;
}

int TImageDecoder::Count(const QByteArray& bytes, const TImageReadJob& job)
{
    return Count(SharedCopy(bytes, job), job);
}

int TImageDecoder::Count(const TSharedArea& bytes, const TImageReadJob& job)
{
    return PageCountOf(TDecodeRequest::CountImages, bytes, job);
}

int TImageDecoder::Check(const TSharedArea& bytes, const TImageReadJob& job)
{
    return PageCountOf(TDecodeRequest::CheckImages, bytes, job);
}
