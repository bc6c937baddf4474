/*
 * Finds the handler for a message by searching the message map that GetMessageMap returns and then
 * its base maps in turn. The map defined here ends that chain: it has no base and no handlers.
 * OnCmdMsg feeds commands into the same search.
 */
#include "afx/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP CCmdTarget::messageMap = {nullptr, &CCmdTarget::GetMessageEntries};

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return &messageMap;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::GetMessageEntries()
{
    // An entry whose nMessage is zero ends a table, so this one is empty.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    return entries;
}

bool CCmdTarget::DispatchMapped(UINT message, UINT code, UINT id, WPARAM w, LPARAM l,
                                LRESULT* result)
{
    const bool routed = message == WM_COMMAND || message == WM_NOTIFY ||
                        message == WM_REFLECT_BASE + WM_COMMAND ||
                        message == WM_REFLECT_BASE + WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* e = map->pfnGetEntries(); e->nMessage; ++e)
        {
            if (e->nMessage != message)
                continue;
            // Commands and notifications must also match the code and the id range. Reflected ones
            // skip the id test and match on the code alone.
            if (routed && (e->nCode != code ||
                           (message < WM_REFLECT_BASE && (id < e->nID || id > e->nLastID))))
                continue;
            LRESULT r = 0;
            // A handler that returns false has declined the message, and the search goes on to
            // later entries and base maps. The result is written only when one accepts.
            if (e->pfn(this, message, w, l, &r))
            {
                if (result)
                    *result = r;
                return true;
            }
        }
        if (map->pfnGetBaseMap == nullptr)
            break;
    }
    return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*)
{
    // pExtra carries the WM_COMMAND lParam: the control's handle.
    return DispatchMapped(WM_COMMAND, UINT(nCode), nID, MAKEWPARAM(nID, nCode),
                          reinterpret_cast<LPARAM>(pExtra), nullptr);
}
