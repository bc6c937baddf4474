// A small queue of up to 16 owned blocks with a file form. Every queue of the process shares one
// auto-reset event named "CNetQueu", so a push to any queue wakes a waiter of any queue: a
// waiter always checks its own count.
//
// File form: int32 count, int32 size of each block (0 when the queue is empty), then the blocks
// one after the other, oldest first.
#pragma once

#include "afx/CriticalSection.h"
#include "win/Win32.h"

#include <string>
#include <vector>

class CNetQueu
{
public:
    static constexpr int MAX_BLOCKS = 16;
    // Largest block a queue file may declare; the station's entries are 180 bytes.
    static constexpr int MAX_FILE_BLOCK = 4096;

    CNetQueu();
    CNetQueu(const CNetQueu&) = delete;
    CNetQueu& operator=(const CNetQueu&) = delete;
    virtual ~CNetQueu();

    // 0; -1 when stopped (or the block is missing); -2 when 16 blocks are held.
    int Push(const void* pBlock, int nSize);
    // 0 with the oldest block taken out; -1 when empty.
    int Pop(std::vector<BYTE>& block);
    void Clear();
    int GetCount();
    // Size of the oldest block, -1 when empty.
    int GetFrontSize();
    BOOL IsFull();
    void Stop();
    void Resume();

    HANDLE GetEvent() const { return m_hEvent; }

    // 0, or -1 when the file cannot be created.
    int SaveToFile(const std::string& path);
    // 0; -1 when the file cannot be opened, -2 when its header is short or impossible, -3 when
    // an entry is short (the entries read until then stay queued).
    int LoadFromFile(const std::string& path);

private:
    HANDLE m_hEvent;
    int m_bStopped = 0;
    CCriticalSection m_cs;
    int m_nCount = 0;
    int m_nWrite = 0;
    int m_nRead = 0;
    std::vector<BYTE> m_aBlocks[MAX_BLOCKS];
};
