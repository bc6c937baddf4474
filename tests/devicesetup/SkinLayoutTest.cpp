// The skin layout as the remote setup pages read it, for the base layout and the language
// layouts: every entry a page takes has a cell that the built setup skin draws (each state
// picture its own, so a checked toggle shows), a group of numbered buttons shows one picture per
// button, and the buttons a window places from the layout stand apart from each other.
#include "devicesetup/SetupSkinCells.h"
#include "devicesetup/SkinLayout.h"
#include "LanguageScope.h"
#include "session/LanguageFile.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Entries = std::vector<tagPAGEELEMENT>;

tagPAGEELEMENT Key(const tagKEYELEMENT& k, bool bSecond)
{
    return {bSecond ? k.x2 : k.x, bSecond ? k.y2 : k.y, k.cellX, k.cellY, k.cx, k.cy};
}

Entries Keys(const CSkinLayout& l, bool bSecond)
{
    Entries keys;
    for (int k = CSkinLayout::KEYPAD_DEL; k < CSkinLayout::KEYPAD_ENTRIES; ++k)
        keys.push_back(Key(l.m_aKeypad[k], bSecond));
    return keys;
}

template <size_t N> Entries Of(const tagPAGEELEMENT (&entries)[N])
{
    return Entries(entries, entries + N);
}

// One group of entries a page reads: a button takes kStates pictures, an area one; a placed
// group stands where the layout says (its buttons must not cover each other); a numbered group
// shows its own picture on every button.
struct Group
{
    const char* page;
    const char* what;
    std::function<Entries(const CSkinLayout&)> entries;
    size_t count;
    bool button, placed, numbered;
};

const Group kGroups[] = {
    {"every page", "Send, Close, Help", [](const CSkinLayout& l) { return Of(l.m_aPageButton); }, 3,
     true, true, true},
    {"screen division", "division buttons",
     [](const CSkinLayout& l) { return Of(l.m_aDivisionButton); }, 8, true, true, true},
    {"screen division", "camera buttons",
     [](const CSkinLayout& l) { return Of(l.m_aDivisionCamera); }, 32, true, true, true},
    {"screen division", "keypad", [](const CSkinLayout& l) { return Keys(l, false); }, 13, true,
     true, true},
    {"record schedule", "camera toggles",
     [](const CSkinLayout& l) { return Of(l.m_aCameraToggle); }, 32, true, false, true},
    {"audio", "record toggles", [](const CSkinLayout& l) { return Of(l.m_aCameraToggle); }, 32,
     true, false, true},
    {"audio", "live toggles", [](const CSkinLayout& l) { return Of(l.m_aCameraToggle); }, 32, true,
     false, true},
    {"modem", "numbered buttons", [](const CSkinLayout& l) { return Of(l.m_aModemNumber); }, 16,
     true, false, true},
    {"modem", "camera buttons 17 to 32", [](const CSkinLayout& l) { return Of(l.m_aModemCamera); },
     16, true, false, true},
    {"modem", "keypad", [](const CSkinLayout& l) { return Keys(l, false); }, 13, true, true, true},
    {"modem", "keypad background",
     [](const CSkinLayout& l)
     { return Entries{Key(l.m_aKeypad[CSkinLayout::KEYPAD_PANEL], false)}; },
     1, false, true, false},
    {"password setup", "16 buttons",
     [](const CSkinLayout& l)
     {
         Entries all = Of(l.m_aPageButton);
         const Entries keys = Keys(l, false);
         all.insert(all.end(), keys.begin(), keys.end());
         return all;
     },
     16, true, true, true},
    {"password setup", "background area",
     [](const CSkinLayout& l)
     { return Entries{Key(l.m_aKeypad[CSkinLayout::KEYPAD_PANEL], false)}; },
     1, false, true, false},
    {"motion", "camera buttons", [](const CSkinLayout& l) { return Of(l.m_aMotionCamera); }, 32,
     true, false, true},
    {"setup password dialog", "keypad", [](const CSkinLayout& l) { return Keys(l, true); }, 13,
     true, true, true},
};

QImage Picture(const tagPAGEELEMENT& e, int state)
{
    static const QImage skin =
        QImage(NORVALE_SKIN_DIR "/image/QD5Setup.Bmp").convertToFormat(QImage::Format_RGB32);
    return skin.copy(e.cellX + state * e.cx, e.cellY, e.cx, e.cy);
}

bool OneColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

bool Overlap(const tagPAGEELEMENT& a, const tagPAGEELEMENT& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

class SkinLayoutPagesTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SkinLayoutPagesTest, EveryPageEntryHasADrawnCellAndPlacedButtonsStandApart)
{
    LanguageScope language(GetParam());
    const CSkinLayout layout;
    for (const Group& g : kGroups)
    {
        const std::string name = std::string(g.page) + ": " + g.what;
        const Entries entries = g.entries(layout);
        ASSERT_EQ(entries.size(), g.count) << name;
        const int states = g.button ? setupcells::kStates : 1;
        std::set<std::pair<int, int>> cells;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const tagPAGEELEMENT& e = entries[i];
            SCOPED_TRACE(name + " " + std::to_string(i + 1));
            ASSERT_GT(e.cx, 0);
            ASSERT_GT(e.cy, 0);
            ASSERT_TRUE(e.cellX >= 0 && e.cellY >= 0 &&
                        e.cellX + states * e.cx <= setupcells::kWidth &&
                        e.cellY + e.cy <= setupcells::kHeight);
            std::vector<QImage> pictures;
            for (int s = 0; s < states; ++s)
            {
                pictures.push_back(Picture(e, s));
                EXPECT_FALSE(OneColour(pictures.back())) << "state " << s;
                for (int t = 0; t < s; ++t)
                    EXPECT_NE(pictures[size_t(t)], pictures[size_t(s)]) << "states " << t << s;
            }
            cells.insert({e.cellX, e.cellY});
            if (g.placed)
            {
                EXPECT_TRUE(e.x >= 0 && e.y >= 0);
            }
        }
        if (g.numbered)
        {
            EXPECT_EQ(cells.size(), entries.size()) << name << ": a picture per button";
        }
    }
}

bool Same(const tagPAGEELEMENT& a, const tagPAGEELEMENT& b)
{
    return a.x == b.x && a.y == b.y && a.cellX == b.cellX && a.cellY == b.cellY;
}

// The buttons a window places from the layout, with the pages' Send, Close and Help: none covers
// another (the keypad's background lies under its keys and is not a button).
TEST_P(SkinLayoutPagesTest, PlacedButtonsOfAWindowStandApart)
{
    LanguageScope language(GetParam());
    const CSkinLayout layout;
    const std::string everyPage = kGroups[0].page, dialog = "setup password dialog";
    std::set<std::string> windows;
    for (const Group& g : kGroups)
        if (g.placed && g.button && g.page != everyPage)
            windows.insert(g.page);
    for (const std::string& window : windows)
    {
        Entries buttons = window == dialog ? Entries{} : Of(layout.m_aPageButton);
        for (const Group& g : kGroups)
            if (g.placed && g.button && g.page == window)
                for (const tagPAGEELEMENT& e : g.entries(layout))
                    if (std::none_of(buttons.begin(), buttons.end(),
                                     [&](const tagPAGEELEMENT& b) { return Same(b, e); }))
                        buttons.push_back(e);
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(buttons[i], buttons[j]))
                    << window << ": " << buttons[i].x << "," << buttons[i].y << " and "
                    << buttons[j].x << "," << buttons[j].y;
    }
}

// The motion page sets its camera buttons in rows 36 pixels apart below the layout's first-row
// top; the keys of the setup password dialog stand on its face.
TEST_P(SkinLayoutPagesTest, MotionRowsAndThePasswordDialogsKeysFit)
{
    LanguageScope language(GetParam());
    const CSkinLayout layout;
    constexpr int kMotionRowPitch = 36;
    EXPECT_GT(layout.m_nMotionCameraTop, 0);
    for (const tagPAGEELEMENT& camera : layout.m_aMotionCamera)
        EXPECT_LE(camera.cy, kMotionRowPitch);
    const tagPAGEELEMENT& face = layout.m_setupPasswordDialog;
    Entries keys = Keys(layout, true);
    keys.push_back(Key(layout.m_aKeypad[CSkinLayout::KEYPAD_PANEL], true));
    for (const tagPAGEELEMENT& key : keys)
        EXPECT_TRUE(key.x >= 0 && key.y >= 0 && key.x + key.cx <= face.cx &&
                    key.y + key.cy <= face.cy)
            << key.x << "," << key.y;
}

// The keys stand on the keypad's panel, Del and the last row included, in both windows that
// show it (the pages' place and the setup password dialog's).
TEST_P(SkinLayoutPagesTest, TheKeysStandOnTheirPanel)
{
    LanguageScope language(GetParam());
    const CSkinLayout layout;
    for (const bool second : {false, true})
    {
        const tagPAGEELEMENT panel = Key(layout.m_aKeypad[CSkinLayout::KEYPAD_PANEL], second);
        for (const tagPAGEELEMENT& key : Keys(layout, second))
            EXPECT_TRUE(key.x >= panel.x && key.y >= panel.y &&
                        key.x + key.cx <= panel.x + panel.cx &&
                        key.y + key.cy <= panel.y + panel.cy)
                << (second ? "dialog " : "page ") << key.x << "," << key.y << " on " << panel.x
                << "," << panel.y << " " << panel.cx << "x" << panel.cy;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SkinLayoutPagesTest,
                         ::testing::Values("English(US).txt", "Korean.txt", "Japanese.txt",
                                           "Chinese(Taiwan).txt", "Portuguese(Brazil).txt",
                                           "French(France).txt"));
} // namespace
