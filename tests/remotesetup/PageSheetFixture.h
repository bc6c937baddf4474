// One remote setup page in a sheet of the test's own, on the simulator's site with the site
// context a connect leaves (model number and hardware record), its boxes answered and counted.
#pragma once

#include "PageSheetConsole.h"
#include "SetupSiteFixture.h"

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"
#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class PageSheetFixture : public SetupSiteFixture
{
protected:
    void SetUp() override
    {
        SetupSiteFixture::SetUp();
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        g_pRemoteSetupConsole = &m_console;
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                m_waitAtBox.push_back(AfxIsWaitCursorShown());
                return m_answer;
            });
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        g_pRemoteSetupSheet = nullptr;
        g_pRemoteSetupConsole = nullptr;
        g_pSiteContext = nullptr;
        SetupSiteFixture::TearDown();
    }
    // The site context of a site of this model with cameras 1 to `present` fitted.
    void UseSiteContext(int model, int present)
    {
        m_context.m_nSiteModel = model;
        m_context.m_HardwareSetup = tagHWSETUP{};
        for (int camera = 0; camera < present; ++camera)
            m_context.m_HardwareSetup.byCamera[camera] = 1;
        m_context.m_bHardwareSetupLoaded = 1;
        g_pSiteContext = &m_context;
    }
    // Shows the page in its own sheet, runs the steps on it, keeps a picture and closes it.
    // `pOther`: a second page behind it, for steps that leave the page and come back.
    void RunPage(CPropertyPage& page, const std::function<void()>& steps, const char* shot,
                 CPropertyPage* pOther = nullptr)
    {
        OnePageSheet sheet(&Site());
        sheet.AddPage(&page);
        if (pOther)
            sheet.AddPage(pOther);
        g_pRemoteSetupSheet = &sheet;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window != &sheet)
                    return IDCANCEL;
                steps();
                std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
                AfxSaveWindowPng(sheet.m_hWnd,
                                 (std::string(NORVALE_SCREENSHOT_DIR) + "/" + shot).c_str());
                Click(page, IDC_SETUP_PAGE_CLOSE);
                return IDCANCEL;
            });
        sheet.DoModal();
        g_pRemoteSetupSheet = nullptr;
    }
    // A click as the mouse makes it: a toggle changes, then its page hears of it.
    static void Click(CWnd& page, UINT id)
    {
        CWnd* control = page.GetDlgItem(int(id));
        ASSERT_TRUE(control) << id;
        control->SendMessage(BM_CLICK);
    }
    // The list shows the item and its page hears of the choice as the mouse makes it.
    static void Choose(CWnd& page, UINT id, int item, UINT notification)
    {
        CWnd* control = page.GetDlgItem(int(id));
        ASSERT_TRUE(control) << id;
        control->SendMessage(CB_SETCURSEL, WPARAM(item));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, notification), LPARAM(control->m_hWnd));
    }
    static bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(int(id))->IsWindowEnabled(); }
    static bool Visible(CWnd& page, UINT id) { return page.GetDlgItem(int(id))->IsWindowVisible(); }
    static bool Checked(CWnd& page, UINT id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }
    static std::string Key(const char* key) { return std::string(CLangManager::LoadString(key)); }

    PageSheetConsole m_console;
    CSiteContext m_context;
    std::vector<std::string> m_boxes;
    std::vector<BOOL> m_waitAtBox; // whether the wait cursor showed at each box
    int m_answer = IDOK;
};
