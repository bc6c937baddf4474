// The site a remote setup run edits, as its pages and dialogs see it: the one session that was
// current when the run began, reached without waiting on the user-interface thread. A run never
// talks to another session, even when another site becomes current or the same site connects
// again meanwhile. User-interface thread.
#pragma once

#include "protocol/SiteCapability.h"
#include "win/WinTypes.h"

#include <functional>
#include <string>

class CServiceManager;

class CSetupSite
{
public:
    virtual ~CSetupSite() = default;

    // TRUE while the bound session is still connected and in the pool.
    virtual BOOL IsOpen() const = 0;
    // A setup record of the type (its size by SetupManager::GetTypeSize); FALSE when none came.
    // A site that keeps one copy of each record for the run answers from that copy once it has
    // loaded or stored the record, so every page of a sheet sees what the site holds now.
    virtual BOOL LoadSetup(int nType, void* pRecord) = 0;
    virtual BOOL SaveSetup(int nType, const void* pRecord) = 0;
    // The run's copy of the record as the site holds it now (loaded or stored by any page),
    // without a request; FALSE when the run keeps no copy of it.
    virtual BOOL GetHeldSetup(int nType, void* pRecord) { return FALSE; }
    // TRUE when the last request of the run got no answer in its time: a store may still have
    // been made.
    virtual BOOL LastRequestUnanswered() const { return FALSE; }
    // A site file to or from the remote folder under the same name.
    virtual BOOL DownloadFile(LPCSTR pszName, int nSizeClass) = 0;
    virtual BOOL UploadFile(LPCSTR pszName, int nSizeClass) = 0;
    // The local folder of this site's files (ends with a separator); empty without a session.
    virtual std::string GetRemoteFolder() const = 0;
    virtual std::string GetSiteVersion() const = 0;
    // By the version order, never byte by byte.
    virtual BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const = 0;
    // The audit record of an accepted change; FALSE when the site does not take one.
    virtual BOOL WriteAudit(LPCSTR pszMessage) = 0;
    // Any other request of the session, made the same way; FALSE without a session.
    virtual BOOL Request(const std::function<BOOL(CServiceManager&)>& call) = 0;
    // The site's capability block (CAPABILITY_BLOCK_SIZE bytes: its capture boards, decoders
    // and video outputs) as the site answers it now; FALSE, the block untouched, when it did not
    // answer. A site that keeps it for the run asks once.
    virtual BOOL LoadCapability(BYTE* pBlock);
    static constexpr int CAPABILITY_BLOCK_SIZE = int(sizeof(tagSITECAPABILITY));
};
