// Stores a site's live frames on a local drive ("now-screen" data): frame records appended to
// box files in the site's folder, oldest boxes removed beyond a count, with the site's
// information beside them. Beside each box "NS<8-digit box number>.qbx" lies its index box file
// "NS<number>.bix" (rewritten whole after every write of the box), so the stored pictures are
// found and played like any other local data set. Safe to call from the session thread and the
// UI thread at once.
#pragma once

#include "qdb/BoxIndexWriter.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "qdb/SIhBoxFileIndex.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CControllerNowScreenWrite2
{
public:
    CControllerNowScreenWrite2() = default;
    CControllerNowScreenWrite2(const CControllerNowScreenWrite2&) = delete;
    CControllerNowScreenWrite2& operator=(const CControllerNowScreenWrite2&) = delete;
    virtual ~CControllerNowScreenWrite2();

    // Opens the store in a folder: frames are gathered in memory up to dwBufferSize bytes,
    // written to box files of at most dwBoxSize bytes, and only the newest nBoxCount boxes are
    // kept. Writes the folder's "qsInfo.qif" from the site information. FALSE when the folder
    // cannot be made or the sizes make no sense.
    virtual BOOL Create(LPCSTR pszFolder, const GUID& suid, DWORD dwBufferSize, DWORD dwBoxSize,
                        int nBoxCount, const CQIFManager& siteInfo);
    // Adds one frame; FALSE when the store is closed or a write fails.
    virtual BOOL SetFrame(CQFrame2& frame, int nReserved);
    // Writes what is gathered and closes the store; may be called again.
    virtual BOOL Close();

    BOOL IsOpen() const;

    // Name of box number n in the folder, and of its index box file.
    static std::string BoxFileName(DWORD dwBox);
    static std::string BoxIndexFileName(DWORD dwBox);

private:
    bool OpenBox(DWORD dwBox);
    bool FlushLocked();
    bool CloseBoxLocked();
    void RemoveOldBoxesLocked();

    mutable std::mutex m_mutex;
    std::string m_folder; // Linux path
    DWORD m_dwBufferSize = 0;
    DWORD m_dwBoxSize = 0;
    int m_nBoxCount = 0;
    FILE* m_pBox = nullptr;
    DWORD m_dwBox = 0;
    DWORD m_dwBoxLength = 0; // bytes in the box file, header included
    CSIhBoxFileIndex m_header;
    std::vector<BYTE> m_buffer;
    std::unique_ptr<CBoxIndexWriter> m_pIndex; // the current box's index, frames written or not
    int m_nIndexWritten = 0;                   // index records whose frames are in the file
};
