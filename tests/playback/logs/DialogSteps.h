// What the dialog tests do to a dialog as the operator would: clicks, choices, the date-time
// pickers; and what they read back from it.
#pragma once

#include "afx/CommCtrl.h"
#include "afx/Controls.h"
#include "afx/Wnd.h"
#include "lang/LangManager.h"

#include "afx/Dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

// What a test does in one dialog when it opens; its answer ends the dialog unless the dialog
// ended itself.
using Step = std::function<INT_PTR(CWnd&)>;

// Each dialog that opens takes the next step of the queue; one nobody expected fails the test.
inline void AnswerDialogsWithSteps(std::deque<Step>& steps)
{
    AfxSetModalHook(
        [&steps](CWnd& dlg) -> INT_PTR
        {
            if (steps.empty())
            {
                ADD_FAILURE() << "a dialog nobody expected";
                return IDCANCEL;
            }
            Step step = std::move(steps.front());
            steps.pop_front();
            return step(dlg);
        });
}

inline std::string Lang(const char* key)
{
    return std::string(CLangManager::LoadString(key));
}

inline void Click(CWnd& dlg, UINT id)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dlg.GetDlgItem(id)->m_hWnd));
}

inline bool Enabled(CWnd& dlg, UINT id)
{
    return dlg.GetDlgItem(id)->IsWindowEnabled();
}

inline std::string ItemText(CWnd& dlg, UINT id)
{
    CString text;
    dlg.GetDlgItemText(id, text);
    return std::string(text);
}

inline void SelectCombo(CWnd& dlg, UINT id, int index)
{
    auto* box = static_cast<CComboBox*>(dlg.GetDlgItem(id));
    box->SetCurSel(index);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(box->m_hWnd));
}

// Sets a picker pair and lets the dialog see the picker lose the focus.
inline void SetPeriodPicker(CWnd& dlg, UINT dateId, UINT timeId, const SYSTEMTIME& st)
{
    static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(dateId))->SetTime(&st);
    static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(timeId))->SetTime(&st);
    NMHDR nm{dlg.GetDlgItem(timeId)->m_hWnd, timeId, UINT(NM_KILLFOCUS)};
    dlg.SendMessage(WM_NOTIFY, timeId, reinterpret_cast<LPARAM>(&nm));
}

inline SYSTEMTIME PickerTime(CWnd& dlg, UINT id)
{
    SYSTEMTIME st{};
    static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(id))->GetTime(&st);
    return st;
}

inline SYSTEMTIME Local(int year, int month, int day, int hour, int minute, int second = 0)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    return st;
}
