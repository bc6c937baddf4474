// The site of the fuzz targets that drive a setup page's model: each setup record and site file
// it hands out is a slice of the input at a fixed place, the parts laid out one after the other
// in the order the target names them, so that a mutation changes values rather than the layout.
// A record comes when the input holds it whole and the target did not refuse it; a file comes
// with what the input holds of its slice (a file of size 0 takes the rest of the input). Stores
// and uploads succeed. A target that needs the session's capability block hands it a session
// that holds one, which answers from what it holds and sends nothing.
#pragma once

#include "FuzzSupport.h"
#include "devicesetup/SetupSite.h"
#include "protocol/SiteVersion.h"
#include "session/ServiceManager.h"
#include "setup/SetupManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

class CFuzzPageSite : public CSetupSite
{
public:
    // One part of the input: a setup record of the type, or a site file of the name and size.
    struct tagPART
    {
        int nType;
        const char* pszFile;
        size_t nFileSize;
    };
    static tagPART Record(int nType) { return {nType, nullptr, 0}; }
    static tagPART File(const char* pszName, size_t nSize) { return {0, pszName, nSize}; }
    static size_t SizeOf(const tagPART& part, size_t nRest)
    {
        if (part.pszFile)
            return part.nFileSize ? part.nFileSize : nRest;
        return size_t(std::max(SetupManager::GetTypeSize(part.nType), 0));
    }

    // Bit i of dwRefused refuses part i. The version text must outlive the site.
    CFuzzPageSite(const uint8_t* data, size_t size, std::initializer_list<tagPART> parts,
                  const char* pszVersion, uint32_t dwRefused = 0)
        : m_version(pszVersion)
    {
        size_t at = 0;
        int index = 0;
        for (const tagPART& part : parts)
        {
            const size_t rest = size - std::min(at, size);
            const size_t want = SizeOf(part, rest);
            const bool refused = index < 32 && (dwRefused >> index & 1u);
            const char* slice = reinterpret_cast<const char*>(data) + std::min(at, size);
            if (!refused && part.pszFile && at < size)
                m_files[part.pszFile] = std::string(slice, std::min(want, rest));
            else if (!refused && !part.pszFile && want <= rest)
                m_records[part.nType] = std::string(slice, want);
            at += want;
            ++index;
        }
        m_nEnd = std::min(at, size);
    }
    // Where the parts end in the input: what follows is the target's own.
    size_t GetEnd() const { return m_nEnd; }
    void SetSession(CServiceManager* pSession, BOOL bAnswers)
    {
        m_pSession = pSession;
        m_bAnswers = bAnswers;
    }
    int GetStores() const { return m_nStores; }

    BOOL IsOpen() const override { return TRUE; }
    BOOL LoadSetup(int nType, void* pRecord) override
    {
        const auto it = m_records.find(nType);
        if (it == m_records.end())
            return FALSE;
        // As the session reads a record image.
        SetupManager setup;
        return setup.LoadFromMemory(pRecord, nType, it->second.data(), int(it->second.size())) ==
               SetupManager::SE_OK;
    }
    BOOL SaveSetup(int, const void*) override
    {
        ++m_nStores;
        return TRUE;
    }
    BOOL DownloadFile(LPCSTR pszName, int) override
    {
        const auto it = m_files.find(pszName);
        if (it == m_files.end())
            return FALSE;
        NorvaleFuzzWriteFile(pszName, reinterpret_cast<const uint8_t*>(it->second.data()),
                             it->second.size());
        return TRUE;
    }
    BOOL UploadFile(LPCSTR, int) override
    {
        ++m_nStores;
        return TRUE;
    }
    std::string GetRemoteFolder() const override { return NorvaleFuzzRoot() + "/"; }
    std::string GetSiteVersion() const override { return m_version; }
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override
    {
        return IsVersionAtLeast(m_version, pszRequired);
    }
    BOOL WriteAudit(LPCSTR) override { return TRUE; }
    // The block as the session holds it from the input: an unconnected session sends nothing,
    // but hands out what it holds.
    BOOL GetHeldCapability(BYTE* pBlock) override
    {
        if (!m_pSession)
            return FALSE;
        m_pSession->GetCapability(pBlock);
        return m_bAnswers;
    }
    // The capability block as the session holds it from the input (no request goes out).
    BOOL LoadCapability(BYTE* pBlock) override
    {
        if (!m_pSession || !m_bAnswers)
            return FALSE;
        m_pSession->GetCapability(pBlock);
        return TRUE;
    }

private:
    const char* m_version;
    std::map<int, std::string> m_records;
    std::map<std::string, std::string> m_files;
    size_t m_nEnd = 0;
    CServiceManager* m_pSession = nullptr;
    BOOL m_bAnswers = FALSE;
    int m_nStores = 0;
};

// Seed helpers: the bytes of a record, and a file's bytes padded or cut to its slice.
template <typename T> std::string FuzzRecordBytes(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
inline std::string FuzzSlice(std::string bytes, size_t nSize)
{
    bytes.resize(nSize, '\0');
    return bytes;
}
