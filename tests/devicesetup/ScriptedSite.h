// A site whose store is a table in memory, for a page or a dialog of the remote setup run tested
// without a session: setup records by type and site files by name, loads and stores refused by
// type or name, the queries answered from its members and every request counted. The files it
// hands out are written into its remote folder, as a download writes them.
#pragma once

#include "TestFiles.h"

#include "devicesetup/SetupSite.h"
#include "session/LogBatch.h"
#include "session/SessionMessages.h"
#include "setup/SetupManager.h"
#include "win/Message.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class ScriptedSite : public CSetupSite
{
public:
    explicit ScriptedSite(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        std::filesystem::create_directories(m_folder / "log");
    }
    BOOL IsOpen() const override { return TRUE; }
    BOOL LoadSetup(int nType, void* pRecord) override
    {
        auto it = m_records.find(nType);
        if (m_refuseLoad.count(nType) || it == m_records.end())
            return FALSE;
        std::memcpy(pRecord, it->second.data(), it->second.size());
        return TRUE;
    }
    BOOL SaveSetup(int nType, const void* pRecord) override
    {
        ++m_stores;
        if (m_refuseStore.count(nType))
            return FALSE;
        auto* bytes = static_cast<const BYTE*>(pRecord);
        m_records[nType].assign(bytes, bytes + SetupManager::GetTypeSize(nType));
        return TRUE;
    }
    BOOL DownloadFile(LPCSTR pszName, int) override { return HandOut(m_folder / pszName, pszName); }
    BOOL UploadFile(LPCSTR pszName, int) override
    {
        ++m_stores;
        if (m_refuseUpload)
            return FALSE;
        m_files[pszName] = ReadAll<std::vector<BYTE>>(m_folder / pszName);
        return TRUE;
    }
    std::string GetRemoteFolder() const override { return m_folder.string() + "/"; }
    std::string GetSiteVersion() const override { return m_version; }
    BOOL IsSiteVersionAtLeast(LPCSTR) const override { return m_bNewer; }
    BOOL WriteAudit(LPCSTR pszMessage) override
    {
        m_audits.emplace_back(pszMessage);
        return TRUE;
    }
    BOOL GetSiteModel(tagSETUPSITEMODEL* pModel) const override
    {
        if (!m_bKnowsModel)
            return FALSE;
        *pModel = m_model;
        return TRUE;
    }
    std::shared_ptr<const CQIFManager> GetSiteInformation() const override { return m_pInfo; }
    GUID GetSiteId() const override { return m_siteId; }
    std::string GetControlLocalAddress() const override { return m_address; }
    void SetLogWindow(HWND hWnd) override { m_hLogWnd = hWnd; }
    BOOL SendLogQuery(const tagLOGQUERY& query) override
    {
        m_queries.push_back(query);
        return m_onQuery ? m_onQuery(query) : FALSE;
    }
    BOOL DownloadLogFile(LPCSTR pszName, int) override
    {
        return HandOut(m_folder / "log" / pszName, pszName);
    }
    BOOL GetLogOptions(tagLOGOPTION* pOptions) const override
    {
        *pOptions = m_logOptions;
        return TRUE;
    }
    void KeepLogOptions(const tagLOGOPTION& options) override { m_logOptions = options; }
    BOOL LoadCapability(BYTE* pBlock) override
    {
        if (!m_bCapability)
            return FALSE;
        std::memcpy(pBlock, &m_capability, sizeof m_capability);
        return TRUE;
    }
    BOOL GetHeldCapability(BYTE* pBlock) override { return LoadCapability(pBlock); }

    // Posts a page of records to the window the log was given, as the session does.
    void PostLogRecords(int nTotal, const std::vector<tagSITELOG>& records) const
    {
        auto* batch = new tagLOGBATCH{0, int32_t(records.size()), nTotal, nullptr};
        batch->pRecords = new tagSITELOG[records.size()];
        std::copy(records.begin(), records.end(), batch->pRecords);
        ::PostMessage(m_hLogWnd, WM_LOG_RECORDS, WPARAM(batch), LPARAM(records.size()));
    }

    std::filesystem::path m_folder;
    std::map<int, std::vector<BYTE>> m_records;
    std::map<std::string, std::vector<BYTE>> m_files;
    std::set<int> m_refuseLoad, m_refuseStore;
    bool m_refuseUpload = false;
    int m_stores = 0;
    std::vector<std::string> m_audits;
    std::string m_version = "4.130 Patch5 Alpha1";
    BOOL m_bNewer = TRUE; // at least every version asked about
    BOOL m_bKnowsModel = TRUE;
    tagSETUPSITEMODEL m_model;
    std::shared_ptr<const CQIFManager> m_pInfo;
    GUID m_siteId{};
    std::string m_address = "127.0.0.1";
    tagLOGOPTION m_logOptions{};
    // The capture boards the site tells, when it answers the capability request.
    tagSITECAPABILITY m_capability{};
    bool m_bCapability = false;
    HWND m_hLogWnd = nullptr;
    std::vector<tagLOGQUERY> m_queries;
    // What a query does besides being counted; none: it is not sent.
    std::function<BOOL(const tagLOGQUERY&)> m_onQuery;

private:
    BOOL HandOut(const std::filesystem::path& path, const std::string& name)
    {
        auto it = m_files.find(name);
        if (it == m_files.end())
            return FALSE;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(it->second.data()),
                   std::streamsize(it->second.size()));
        return TRUE;
    }
};
