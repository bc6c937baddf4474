// What the control tests share: the skin drawn by the generator, a parent window that records the
// notifications its children send, and screenshots kept under the build tree.
#pragma once

#include "ctrl/GenericWnd.h"
#include "ctrl/Image.h"
#include "skingen/ControlSkin.h"

#include "afx/AfxQt.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Runs the messages posted so far.
inline void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

struct Notice
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Notice&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Notice& n)
{
    return os << std::hex << "{0x" << n.message << ", 0x" << n.wParam << ", 0x" << n.lParam << "}"
              << std::dec;
}

// Records the library's notifications (0x13A1..0x13AC) sent or posted to it.
class RecordingParent : public CGenericWnd
{
public:
    std::vector<Notice> notices;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= 0x13A1 && message <= 0x13AC)
        {
            notices.push_back({message, wParam, lParam});
            return 0;
        }
        return CGenericWnd::WindowProc(message, wParam, lParam);
    }

    // The codes (wParam) of the `message` notices received since the last look, each checked to
    // come from `from` (lParam); all notices are forgotten.
    std::vector<WPARAM> TakeCodes(UINT message, HWND from)
    {
        std::vector<WPARAM> codes;
        for (const Notice& n : notices)
            if (n.message == message)
            {
                EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(from));
                codes.push_back(n.wParam);
            }
        notices.clear();
        return codes;
    }
};

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string path = (dir / "controls.gs").string();
        ASSERT_TRUE(skin::WriteControlSkin(path.c_str()));
        ASSERT_EQ(skinImage.Open(path.c_str()), 1);
        CRect rc(0, 0, 400, 300);
        ASSERT_TRUE(parent.Create("parent", "CtrlTestParent", WS_POPUP | WS_VISIBLE, 0,
                                  RGB(255, 255, 255), &rc, nullptr));
    }
    void TearDown() override { parent.Destroy(); }

    // Saves the window as screenshots/<name>.png under the test's working folder (the build
    // tree) and returns the picture.
    static QImage Shot(HWND hwnd, const std::string& name)
    {
        std::filesystem::create_directories("screenshots");
        const std::string path = "screenshots/" + name + ".png";
        EXPECT_TRUE(AfxSaveWindowPng(hwnd, path.c_str()));
        return AfxGrabWindow(hwnd);
    }
    static QRgb Rgb(DWORD colour)
    {
        return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }

    static LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

    TempFolder folder{"ctrl"};
    const std::filesystem::path dir = folder.Path();
    CImage skinImage;
    RecordingParent parent;
};
