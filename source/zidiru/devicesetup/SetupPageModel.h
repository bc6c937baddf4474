// CSetupPageModel: what a remote setup page loads and sends, apart from its controls, so that its
// rules can be driven without a window: its records and files in the order they are sent, the
// site they go to, and the audit record of a Send. User-interface thread.
#pragma once

#include "devicesetup/SetupFile.h"
#include "devicesetup/SetupRecord.h"

#include <memory>
#include <vector>

class CSetupSite;

// A flag byte as its check box now shows it: every nonzero byte shows checked, and a byte the box
// shows unchanged keeps what it holds; a changed one becomes 0 or 1. User-interface thread.
void TakeShownFlag(BYTE& byFlag, BOOL bShown);
void TakeShownFlag(int32_t& nFlag, BOOL bShown);

class CSetupPageModel
{
public:
    // What a Send did, item by item.
    struct tagSENDRESULT
    {
        int nStored = 0;
        int nFailed = 0;
        int nUnchanged = 0;
        int nNotLoaded = 0;
        int nUnconfirmed = 0; // no answer in time: the site may have stored them
        // A store was refused or not answered: the operator is told.
        BOOL Failed() const { return nFailed > 0 || nUnconfirmed > 0; }
        BOOL Stored() const { return nStored > 0; }
        // Counts one item's outcome.
        void Add(CSetupItem::Outcome outcome);
        tagSENDRESULT& operator+=(const tagSENDRESULT& more);
    };

    explicit CSetupPageModel(CSetupSite* pSite = nullptr) : m_pSite(pSite) {}
    CSetupPageModel(const CSetupPageModel&) = delete;
    CSetupPageModel& operator=(const CSetupPageModel&) = delete;

    void SetSite(CSetupSite* pSite) { m_pSite = pSite; }
    CSetupSite* GetSite() const { return m_pSite; }

    // Items are sent in the order they were added; the model owns them.
    CSetupRecord& AddRecord(int nType);
    CSetupFile& AddFile(LPCSTR pszName, DWORD dwSize,
                        int nSizeClass = CSetupFile::DEFAULT_SIZE_CLASS);

    // Loads every item afresh; TRUE when all of them loaded. Without a site nothing loads.
    BOOL LoadAll();
    // Sends every item by its rules; the audit message goes to the site only when something was
    // stored (null: none).
    tagSENDRESULT Send(LPCSTR pszAuditMessage);
    BOOL IsChanged() const;
    void RevertAll();

private:
    CSetupSite* m_pSite;
    std::vector<std::unique_ptr<CSetupItem>> m_items;
};
