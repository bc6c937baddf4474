// The picker the date-picker tests make: at (10, 10)-(130, 34) of the parent, on the skin's
// button, Arial 14, weeks starting on Sunday, showing 5 March 2024.
#pragma once

#include "ctrl/DatePicker.h"

#include "../ControlFixture.h"

#include <cstring>

template <class Picker> class DatePickerFixture : public ControlTest
{
protected:
    void MakePicker(DWORD style, LONG bBold)
    {
        tagDPSTRUCT info{};
        info.dwSize = sizeof info;
        info.dwStyle = style;
        std::strcpy(info.font.szFaceName, "Arial");
        info.font.nHeight = 14;
        info.font.bBold = bBold;
        tagDPBUTTON button{&skinImage, skin::kButton};
        CRect rc(10, 10, 130, 34);
        ASSERT_TRUE(picker.Create(&info, &rc, "Today", "S\nM\nT\nW\nT\nF\nS\n", ".", &button,
                                  nullptr, RGB(0, 0, 0), &parent));
        picker.SetDate(2024, 3, 5, TRUE);
    }

    Picker picker;
};
