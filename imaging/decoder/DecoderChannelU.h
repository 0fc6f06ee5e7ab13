#pragma once
// The socket and shared memory between the program and its decoder process.

#include <QByteArray>
#include <sys/types.h>

// The pieces the program and its decoder process talk through: a socket whose
// messages keep their bounds and may carry one file descriptor, and anonymous
// shared files (memfd) that hold a file's bytes one way and a page's pixels back.

// A file descriptor closed by its owner.
class TUniqueFd {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : m_fd(fd) {}
    TUniqueFd(TUniqueFd&& other) noexcept : m_fd(other.Release()) {}
    TUniqueFd& operator=(TUniqueFd&& other) noexcept;
    ~TUniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// A process this one started (-1: none).  Whether it still runs: one that ended is
// reaped and forgotten.
bool ChildRuns(pid_t& process);
// Ends it at once and reaps it.
void KillChild(pid_t& process);

// One end of a SOCK_SEQPACKET socket.
class TDecoderChannel {
public:
    explicit TDecoderChannel(int fd = -1) : m_socket(fd) {}

    bool IsOpen() const { return m_socket.IsValid(); }
    void Close() { m_socket.Reset(); }

    // False when the peer is gone.
    bool Send(const QByteArray& message, int passedFd = -1);
    enum TReceived { Received, PeerGone, TimedOut };
    // Waits at most timeoutMs (negative: without end).  A message that does not fit
    // counts as the peer gone.
    TReceived Receive(QByteArray& message, TUniqueFd& passedFd, int timeoutMs = -1);

    // Two connected ends; the second one is inherited by the decoder process.
    static std::pair<TDecoderChannel, TUniqueFd> Pair();

private:
    TUniqueFd m_socket;
};

// An anonymous shared file holding size bytes, mapped into this process.
class TSharedArea {
public:
    // A new area of that size, mapped for writing.
    static TSharedArea Create(qint64 size);
    // The area another process handed over, mapped copy-on-write; its size is the file's.
    static TSharedArea Open(TUniqueFd fd);

    TSharedArea(TSharedArea&& other) noexcept;
    TSharedArea& operator=(TSharedArea&&) = delete;
    ~TSharedArea();

    char* Data() const { return m_address; }
    qint64 Size() const { return m_length; }
    int Handle() const { return m_file.Get(); }
    // The bytes without a copy; valid while the area lives.
    QByteArray Bytes() const { return QByteArray::fromRawData(m_address, m_length); }

private:
    TSharedArea(TUniqueFd file, qint64 size, bool writable);
    TUniqueFd m_file;
    char* m_address = nullptr;
    qint64 m_length = 0;
};
