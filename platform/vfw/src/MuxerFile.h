// The file an AVI writer's muxer writes, through a descriptor of its own rather than FFmpeg's
// file protocol. The writes go out on a thread of their own, each piece started for the medium
// as soon as it is written, so the encoder's thread only hands its bytes over, and the end of a
// file waits only for its last pieces. Finish says the file is on the medium (a removable disk
// may be taken out then).
#pragma once

#include "afx/CriticalSection.h"
#include "ffload/FFmpegLoader.h"
#include "win/WinTypes.h"

#include <deque>
#include <string>
#include <vector>

class CMuxerFile
{
public:
    CMuxerFile();
    CMuxerFile(const CMuxerFile&) = delete;
    CMuxerFile& operator=(const CMuxerFile&) = delete;
    ~CMuxerFile(); // writes what was handed over and closes, leaving the file as it is

    // The owner's thread (the muxer's), as are Io and Finish. Creates (or empties) the file and
    // the muxer's I/O over it; FALSE with Error's text.
    bool Create(const FFmpegApi* ff, const FFmpegFormatApi* fmt, const std::string& path);
    AVIOContext* Io() const { return m_pIo; }
    // Writes what the muxer holds, waits until the file is on the medium and closes it; FALSE
    // with Error's text when a write failed.
    bool Finish();
    // The owner's thread, after Create or Finish.
    const std::string& Error() const { return m_error; }

private:
    struct Piece
    {
        int64_t nOffset = 0;
        std::vector<uint8_t> data;
    };

    // The muxer's I/O callbacks, on the owner's thread.
    static int Write(void* pThis, uint8_t* pData, int nSize);
    static int64_t Seek(void* pThis, int64_t nOffset, int nWhence);
    // Queues a piece, waiting for room; an error of the writes so far instead.
    int Queue(Piece piece);
    // Waits until the queue is written; the first error of the writes, or 0.
    int WaitWritten();
    // The writing thread.
    static DWORD WINAPI Entry(LPVOID pThis);
    void Run();
    bool Take(Piece& piece);
    int Put(const Piece& piece) const;
    // The writing thread ends once the queue is written.
    void AskToEnd();
    // Ends the writing thread and closes the file.
    void Release();

    const FFmpegApi* m_ff = nullptr;
    const FFmpegFormatApi* m_fmt = nullptr;
    AVIOContext* m_pIo = nullptr;
    int m_fd = -1;
    int64_t m_nPos = 0;  // where the muxer writes next
    int64_t m_nSize = 0; // the file's size once the queue is written
    std::string m_error;
    HANDLE m_hThread = nullptr;
    HANDLE m_hChanged;       // auto-reset: a piece was queued or the end asked for
    HANDLE m_hWritten;       // auto-reset: a piece was written (or failed)
    CCriticalSection m_lock; // the queue, the end, the error and what is being written
    std::deque<Piece> m_queue;
    bool m_bWriting = false;
    bool m_bEnd = false;
    int m_nError = 0; // the first write's error, as AVERROR
};

// Waits until a folder's entries (a file just renamed into it) are on the medium; false when
// it cannot.
bool SyncFolder(const std::string& folder);
