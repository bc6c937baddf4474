/*
 * Checks that a camera list gives rows only to its shown cameras, and that clicking a row toggles
 * that camera and tells the parent. Make builds the border on the fixture's parent and then the
 * list on that border, so it has to run before Click or a hit test.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/NSCBorder.h"
#include "ctrl/NSCCamView.h"

#include "../ControlFixture.h"

#include <cstring>

namespace
{

class CameraListTest : public ControlTest
{
protected:
    void Make(std::initializer_list<int> shown)
    {
        CRect rc(0, 0, 48, 8 * 20);
        ASSERT_TRUE(border.Create(&parent, "camborder", &skinImage, skin::kButton, &rc));
        tagFONTSTRUCT font{};
        std::strcpy(font.szFaceName, "Arial");
        font.nHeight = 11;
        char names[32][14];
        for (int i = 0; i < 32; ++i)
            std::snprintf(names[i], sizeof names[i], "Cam%d", i + 1);
        // All 14 bytes are filled, so this slot has no terminating null and a reader must stop at
        // the slot's length.
        std::memset(names[3], 'X', 14); // a name that fills its slot
        BYTE enable[32]{};
        for (int c : shown)
            enable[c] = 1;
        ASSERT_TRUE(list.Create(4, font, RGB(0, 0, 0), RGB(0, 0, 160), skin::kButton, names,
                                &skinImage, &border, &parent, enable));
    }
    void Click(int row)
    {
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, row * 20 + 5));
        list.SendMessage(WM_LBUTTONUP, 0, Point(10, row * 20 + 5));
    }

    NSCBorder border;
    NSCCamView list;
};

} // namespace

TEST_F(CameraListTest, RowsPackShownCamerasAndClicksToggleThem)
{
    Make({0, 2, 3});
    // Rows are 20 pixels high: y 25 is row 1, which holds camera 2, the second one shown.
    EXPECT_EQ(list.HitCamera(CPoint(5, 25)), 2);
    EXPECT_EQ(list.HitCamera(CPoint(5, 45)), 3);
    EXPECT_EQ(list.HitCamera(CPoint(5, 65)), -1);
    Click(1);
    Click(1);
    Click(3); // below the last shown camera
    // The first value is 3 for selecting and 4 for deselecting; the second is the camera number 2,
    // not row 1.
    EXPECT_EQ(parent.notices,
              (std::vector<Notice>{{WM_CTRL_NICESEARCH, 3, 2}, {WM_CTRL_NICESEARCH, 4, 2}}));
    EXPECT_EQ(list.GetSelection(), 0u);

    // Selection is held to the shown cameras and drives the pressed look.
    EXPECT_TRUE(list.SetSelection(0b1111));
    // Camera 1 is not shown, so its bit is dropped from 0b1111.
    EXPECT_EQ(list.GetSelection(), 0b1101u);
    EXPECT_EQ(list.GetState(1), 0u);
    EXPECT_EQ(list.GetState(2) & 1, 1u);
    Shot(border.m_hWnd, "camera-list");
    EXPECT_EQ(list.EnableCameras(0b10, TRUE), 0);
    EXPECT_EQ(list.HitCamera(CPoint(5, 25)), 1);

    NSCCamView none;
    EXPECT_FALSE(none.SetSelection(1));
    EXPECT_EQ(none.GetSelection(), 0u);
}
