// A fixture for tests that drive one kind of modal dialog: the shipped English texts, message
// boxes answered with OK and recorded (texts and captions), the dialog handed to m_operator once
// it shows, and a folder for screenshots beside the test program.
#pragma once

#include "afx/AfxWin.h"
#include "lang/LangManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

template <class Dialog> class OneDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_shots = std::filesystem::current_path() / "screenshots";
        std::filesystem::create_directories(m_shots);
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                m_captions.push_back(info.caption);
                return IDOK;
            });
        AfxSetModalHook(
            [this](CWnd& window) -> INT_PTR
            {
                auto* dlg = dynamic_cast<Dialog*>(&window);
                return dlg && m_operator ? m_operator(*dlg) : IDCANCEL;
            });
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
    }

    std::filesystem::path m_shots;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_captions;
    std::function<INT_PTR(Dialog&)> m_operator;
};
