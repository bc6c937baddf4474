// CSetupItem: one thing a remote setup page loads from the site and sends back (a setup record or
// a site file), as the page holds it: the copy the operator edits, the reference copy it is
// compared with (as loaded, or as last stored with success) and whether it loaded at all.
//
// Its rules hold for every page: an item that did not load is never stored (nothing stands in
// for it); Send stores only what changed, unless the item is always sent; the reference copy
// moves only when the store succeeded, so a failed Send is retried by the next. Where the site
// of the run holds a newer copy than the page's reference (another page of the sheet stored the
// same record), Send lays the page's own edits over that copy, so one page never undoes another's
// store. User-interface thread.
#pragma once

#include "win/WinTypes.h"

#include <cstring>
#include <type_traits>
#include <vector>

class CSetupSite;

class CSetupItem
{
public:
    // What one Send did with the item.
    enum Outcome
    {
        OUTCOME_UNCHANGED,   // equal to the reference copy: nothing sent
        OUTCOME_STORED,      // the site took it; the reference copy follows
        OUTCOME_FAILED,      // the site refused it; the reference copy stays
        OUTCOME_NOT_LOADED,  // it never loaded: it is not sent
        OUTCOME_UNCONFIRMED, // no answer in time: the site may have stored it or not
    };

    explicit CSetupItem(DWORD dwSize);
    virtual ~CSetupItem() = default;
    CSetupItem(const CSetupItem&) = delete;
    CSetupItem& operator=(const CSetupItem&) = delete;

    // Loads afresh. On success both copies hold what came; on failure the item is not loaded and
    // both copies are zero (a page shows nothing it did not get).
    BOOL Load(CSetupSite& site);
    // Stores the edited copy when it was loaded and changed (or is always sent).
    Outcome Send(CSetupSite& site);
    BOOL IsLoaded() const { return m_bLoaded; }
    BOOL IsChanged() const;
    // Sent on every Send, changed or not (what a page must always send).
    void SetAlwaysSent(BOOL bAlways) { m_bAlwaysSent = bAlways; }
    // The edited copy back to the reference copy.
    void Revert();

    DWORD GetSize() const { return DWORD(m_edited.size()); }
    BYTE* GetData() { return m_edited.data(); }
    const BYTE* GetData() const { return m_edited.data(); }
    const BYTE* GetReference() const { return m_reference.data(); }
    // The edited copy as a wire record of the item's size at least.
    template <class T> T& As()
    {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain bytes");
        return *reinterpret_cast<T*>(CheckedData(sizeof(T)));
    }
    template <class T> const T& ReferenceAs() const
    {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain bytes");
        return *reinterpret_cast<const T*>(CheckedReference(sizeof(T)));
    }

protected:
    // Fetches the item from the site into the buffer of GetSize() bytes; FALSE when it did not
    // come whole.
    virtual BOOL Fetch(CSetupSite& site, BYTE* pBuffer) = 0;
    // Stores the bytes on the site; FALSE when the site did not take them.
    virtual BOOL Store(CSetupSite& site, const BYTE* pData) = 0;
    // The copy the run's site holds now, when it keeps one for the item (a record other pages
    // of the sheet share); FALSE when there is none to compare with.
    virtual BOOL FetchHeld(CSetupSite& site, BYTE* pBuffer) { return FALSE; }
    // The size changes only before a load (a site file whose form depends on the version).
    void Resize(DWORD dwSize);

private:
    // The reference copy moves to what the site holds now, the page's edits laid over it.
    void RebaseOnHeld(CSetupSite& site);
    BYTE* CheckedData(size_t nSize);
    const BYTE* CheckedReference(size_t nSize) const;
    std::vector<BYTE> m_edited;
    std::vector<BYTE> m_reference;
    BOOL m_bLoaded = FALSE;
    BOOL m_bAlwaysSent = FALSE;
};
