/*
 * Wraps what the program and its decoder share: a SEQPACKET socket pair whose messages arrive
 * whole and may carry one descriptor through SCM_RIGHTS, and memfd files mapped as shared areas.
 * TUniqueFd owns each descriptor here, so sockets, received descriptors and area files close with
 * their owner. Create maps a new area shared for writing, Open maps a received one copy-on-write,
 * and an area's Handle is what Send passes beside a message. ChildRuns and KillChild set a pid
 * variable to -1 once its process is reaped.
 */
#include "imaging/decoder/DecoderChannelU.h"

#include "imaging/ImagingErrorU.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Requests and replies are small: the pixels and bytes travel in shared areas.
constexpr int MaxMessage = 64 * 1024;

// Reads errno itself, so it must be called before anything else can change errno after the failing
// call.
EImagingError SystemError(const char* what)
{
    return EImagingError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

TUniqueFd& TUniqueFd::operator=(TUniqueFd&& other) noexcept
{
    // Closes this descriptor, if any, before taking the other's; the other is left at -1, so its
    // destructor closes nothing.
    Reset(other.Release());
    return *this;
}

int TUniqueFd::Release()
{
    return std::exchange(m_fd, -1);
}

void TUniqueFd::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool TDecoderChannel::Send(const QByteArray& message, int passedFd)
{
    iovec part{const_cast<char*>(message.constData()), size_t(message.size())};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (passedFd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &passedFd, sizeof(int));
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE; a SEQPACKET
        // message goes whole or not at all, so anything but the full size counts as failure.
        sent = ::sendmsg(m_socket.Get(), &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == message.size();
}

TDecoderChannel::TReceived TDecoderChannel::Receive(QByteArray& message, TUniqueFd& passedFd, int timeoutMs)
{
    pollfd waiting{m_socket.Get(), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return TimedOut;
    if (ready < 0)
        return PeerGone;

    // The buffer is grown to MaxMessage so any message up to that size fits; a longer one sets
    // MSG_TRUNC and is refused below.
    message.resize(MaxMessage);
    iovec part{message.data(), size_t(message.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received;
    do {
        received = ::recvmsg(m_socket.Get(), &header, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    // A descriptor is taken into passedFd before the error checks, so one that arrives with a
    // truncated or failed message still belongs to the caller; of several SCM_RIGHTS records, each
    // replaces and closes the one before.
    passedFd.Reset();
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
            passedFd.Reset(fd);
        }
    }
    if (received <= 0 || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
        return PeerGone;
    message.resize(received);
    return Received;
}

std::pair<TDecoderChannel, TUniqueFd> TDecoderChannel::Pair()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        throw SystemError("socketpair");
    return {TDecoderChannel(ends[0]), TUniqueFd(ends[1])};
}

TSharedArea::TSharedArea(TUniqueFd file, qint64 size, bool writable) : m_file(std::move(file)), m_length(size)
{
    // An empty area is left unmapped because mmap refuses a length of 0, so Data is null and Bytes
    // is empty.
    if (size == 0)
        return;
    // The writer shares its pages, populated at once rather than a fault per page; a reader gets them
    // copy-on-write, so a bitmap over them can be drawn on (populating that would copy every page).
    const int sharing = writable ? MAP_SHARED | MAP_POPULATE : MAP_PRIVATE;
    void* mapped = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, sharing, m_file.Get(), 0);
    if (mapped == MAP_FAILED)
        throw SystemError("mmap");
    m_address = static_cast<char*>(mapped);
}

TSharedArea::TSharedArea(TSharedArea&& other) noexcept
    : m_file(std::move(other.m_file)), m_address(std::exchange(other.m_address, nullptr)), m_length(std::exchange(other.m_length, 0))
{
}

TSharedArea::~TSharedArea()
{
    if (m_address)
        ::munmap(m_address, size_t(m_length));
}

TSharedArea TSharedArea::Create(qint64 size)
{
    TUniqueFd file(::memfd_create("vydms-image", MFD_CLOEXEC));
    if (!file.IsValid())
        throw SystemError("memfd_create");
    if (::ftruncate(file.Get(), size) != 0)
        throw SystemError("ftruncate");
    return TSharedArea(std::move(file), size, true);
}

TSharedArea TSharedArea::Open(TUniqueFd fd)
{
    struct stat status{};
    if (!fd.IsValid() || ::fstat(fd.Get(), &status) != 0)
        throw SystemError("fstat");
    return TSharedArea(std::move(fd), qint64(status.st_size), false);
}

bool ChildRuns(pid_t& process)
{
    // With WNOHANG, waitpid returns 0 while the child runs; it returns the pid once the child has
    // ended and been reaped, or -1 when there is no such child, and either case clears the
    // variable.
    if (process >= 0 && ::waitpid(process, nullptr, WNOHANG) != 0)
        process = -1;
    return process >= 0;
}

void KillChild(pid_t& process)
{
    if (process < 0)
        return;
    ::kill(process, SIGKILL);
    ::waitpid(process, nullptr, 0);
    process = -1;
}
