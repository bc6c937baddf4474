/*
 * Gives FFmpeg's muxer an output whose disk writes happen on a second thread. The muxer calls
 * Write and Seek on the owner's thread; Write copies the bytes into a piece with its offset and
 * queues it, and Run takes the pieces in order and writes them. The queue, the flags and the first
 * error are shared under m_lock, with one event for each direction. Finish flushes, waits for the
 * queue and syncs, and Release joins the thread before anything it uses is freed.
 */
#include "MuxerFile.h"

#include "afx/SingleLock.h"
#include "win/Sync.h"
#include "win/Thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
// The muxer's buffer: each of its writes is one piece sent to the medium at once. Large enough
// that a CIF export makes a few dozen pieces, small beside the pictures it holds.
constexpr int kIoBuffer = 256 * 1024;
// Pieces waiting for the writing thread: a few so a slow medium does not stop the encoder at
// each piece, few enough to bound the memory (2 MB).
constexpr size_t kQueuedPieces = 8;

std::string Why(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}
} // namespace

CMuxerFile::CMuxerFile()
    : m_hChanged(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_hWritten(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

CMuxerFile::~CMuxerFile()
{
    // The thread waits on and signals these events, so it has to end before they are closed.
    Release();
    CloseHandle(m_hChanged);
    CloseHandle(m_hWritten);
}

bool CMuxerFile::Create(const FFmpegApi* ff, const FFmpegFormatApi* fmt, const std::string& path)
{
    Release();
    m_ff = ff;
    m_fmt = fmt;
    m_error.clear();
    m_nPos = m_nSize = 0;
    m_nError = 0;
    m_bEnd = false;
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
    {
        m_error = Why("cannot create the file", errno);
        return false;
    }
    auto* pBuffer = static_cast<unsigned char*>(ff->av_malloc(kIoBuffer));
    m_pIo = pBuffer ? fmt->avio_alloc_context(pBuffer, kIoBuffer, 1, this, nullptr, Write, Seek)
                    : nullptr;
    m_hThread = m_pIo ? CreateThread(nullptr, 0, Entry, this, 0, nullptr) : nullptr;
    if (!m_hThread)
    {
        // Without a context nobody else owns the buffer. If just the thread failed to start, the
        // context owns it and Release frees both later, along with the descriptor.
        if (!m_pIo)
            ff->av_free(pBuffer);
        m_error = "out of memory";
        return false;
    }
    return true;
}

bool CMuxerFile::Finish()
{
    if (!m_pIo)
        return false;
    // The flush may queue one more piece through Write, so it comes before the wait; the sync
    // comes last because it covers only bytes already written.
    m_fmt->avio_flush(m_pIo);
    const int error = WaitWritten();
    bool ok = error >= 0 && m_pIo->error >= 0;
    if (!ok)
        m_error = Why("the file could not be written", error < 0 ? AVUNERROR(error) : EIO);
    else if (fdatasync(m_fd) != 0)
    {
        m_error = Why("the file could not be written to the medium", errno);
        ok = false;
    }
    Release();
    return ok;
}

int CMuxerFile::Write(void* pThis, uint8_t* pData, int nSize)
{
    auto* self = static_cast<CMuxerFile*>(pThis);
    // The bytes are copied because FFmpeg refills its buffer as soon as this returns, perhaps
    // before the piece is written.
    Piece piece{self->m_nPos, std::vector<uint8_t>(pData, pData + nSize)};
    const int error = self->Queue(std::move(piece));
    if (error < 0)
        return error;
    self->m_nPos += nSize;
    // Going back to patch a header must not shrink the size: at size 1000, writing 4 bytes at
    // offset 4 moves the position to 8 and leaves 1000.
    self->m_nSize = std::max(self->m_nSize, self->m_nPos);
    return nSize;
}

// Only moves the position that the next piece will carry, so it need not wait for queued writes.
// Position and size are used on the owner's thread alone and take no lock.
int64_t CMuxerFile::Seek(void* pThis, int64_t nOffset, int nWhence)
{
    auto* self = static_cast<CMuxerFile*>(pThis);
    int64_t nFrom = 0;
    switch (nWhence & ~AVSEEK_FORCE)
    {
        case AVSEEK_SIZE:
            return self->m_nSize;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            nFrom = self->m_nPos;
            break;
        case SEEK_END:
            nFrom = self->m_nSize;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (nFrom + nOffset < 0)
        return AVERROR(EINVAL);
    return self->m_nPos = nFrom + nOffset;
}

int CMuxerFile::Queue(Piece piece)
{
    for (;;)
    {
        {
            CSingleLock lock(&m_lock, TRUE);
            if (m_nError < 0)
                return m_nError;
            if (m_queue.size() < kQueuedPieces)
            {
                m_queue.push_back(std::move(piece));
                SetEvent(m_hChanged);
                return 0;
            }
        }
        // Waits outside the lock so that the writing thread can take a piece. An event set just
        // before this wait stays set, so the wake-up is not lost, and the loop checks the queue
        // again.
        WaitForSingleObject(m_hWritten, INFINITE);
    }
}

int CMuxerFile::WaitWritten()
{
    for (;;)
    {
        {
            CSingleLock lock(&m_lock, TRUE);
            // An empty queue is not enough: Take removes a piece before it is written, and
            // m_bWriting covers that gap.
            if (m_nError < 0 || (m_queue.empty() && !m_bWriting))
                return m_nError;
        }
        WaitForSingleObject(m_hWritten, INFINITE);
    }
}

DWORD WINAPI CMuxerFile::Entry(LPVOID pThis)
{
    static_cast<CMuxerFile*>(pThis)->Run();
    return 0;
}

void CMuxerFile::Run()
{
    Piece piece;
    while (Take(piece))
    {
        const int error = Put(piece);
        CSingleLock lock(&m_lock, TRUE);
        m_bWriting = false;
        // Later errors do not replace the first, which tells the cause.
        if (error < 0 && m_nError == 0)
            m_nError = error;
        SetEvent(m_hWritten);
    }
}

// The next piece to write; false at the end or after a failed write.
bool CMuxerFile::Take(Piece& piece)
{
    for (;;)
    {
        {
            CSingleLock lock(&m_lock, TRUE);
            if (m_nError < 0)
                m_queue.clear();
            if (!m_queue.empty())
            {
                piece = std::move(m_queue.front());
                m_queue.pop_front();
                m_bWriting = true;
                return true;
            }
            // Checked after the queue, so an end request still lets the queued pieces out. After
            // an error they were dropped above instead.
            if (m_bEnd || m_nError < 0)
                return false;
        }
        WaitForSingleObject(m_hChanged, INFINITE);
    }
}

// Writes a piece where it belongs and starts sending it to the medium; 0 or an AVERROR.
int CMuxerFile::Put(const Piece& piece) const
{
    const size_t nSize = piece.data.size();
    // pwrite may take only part of a piece, so the rest is sent from where it stopped. It names
    // its offset, so seeks by the muxer need no call on the descriptor.
    for (size_t nDone = 0; nDone < nSize;)
    {
        const ssize_t n =
            pwrite(m_fd, piece.data.data() + nDone, nSize - nDone, off_t(piece.nOffset + nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return AVERROR(n < 0 ? errno : EIO);
        nDone += size_t(n);
    }
    // Only starts the transfer and does not wait, so the result is not used; fdatasync in Finish
    // decides whether the file arrived.
    sync_file_range(m_fd, off_t(piece.nOffset), off_t(nSize), SYNC_FILE_RANGE_WRITE);
    return 0;
}

// May be called repeatedly, since each part is cleared once released. Joining first matters
// because Put still uses the descriptor.
void CMuxerFile::Release()
{
    if (m_hThread)
    {
        AskToEnd();
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_pIo)
    {
        m_ff->av_free(m_pIo->buffer); // the muxer's buffer, which it may have replaced
        m_pIo->buffer = nullptr;
        m_fmt->avio_context_free(&m_pIo);
    }
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_queue.clear();
}

void CMuxerFile::AskToEnd()
{
    CSingleLock lock(&m_lock, TRUE);
    m_bEnd = true;
    SetEvent(m_hChanged);
}

// A rename changes the folder, not the file's data, so syncing the file alone does not make the
// new name last.
bool SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}
