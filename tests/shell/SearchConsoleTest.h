// A console connected to a simulated site of four cameras, for tests of search mode: message
// boxes are answered OK and kept, and search mode is left before the console goes.
#pragma once

#include "ConnectedConsole.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

class SearchConsoleTest : public ConnectedConsoleTest
{
protected:
    SearchConsoleTest() { m_extraSimArgs = {"--cameras", "4"}; }
    void SetUp() override
    {
        ConnectedConsoleTest::SetUp();
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& box)
            {
                m_boxes.push_back(box.text);
                return IDOK;
            });
    }
    void TearDown() override
    {
        if (m_console.m_bSearchMode)
            m_console.LeaveSearchMode();
        AfxSetMessageBoxHook(nullptr);
        ConnectedConsoleTest::TearDown();
    }

    // The console as the screen shows it, also saved under the name among the screenshots.
    QImage Shot(const std::string& name)
    {
        m_console.UpdateWindow();
        const QImage image = AfxGrabWindow(m_console.m_hWnd).convertToFormat(QImage::Format_RGB32);
        std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
        image.save(QString::fromStdString(std::string(NORVALE_SCREENSHOT_DIR) + "/" + name));
        return image;
    }

    std::vector<std::string> m_boxes;
};
