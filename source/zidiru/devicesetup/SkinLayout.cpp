#include "devicesetup/SkinLayout.h"

#include "devicesetup/SetupSkinCells.h"
#include "session/LanguageFile.h"

#include <cstring>

CSkinLayout* g_pSkinLayout = nullptr;

namespace
{

enum class Variant
{
    Base,
    SpanishFrench,
    Portuguese,
    Chinese,
    ChineseTaiwan,
    Japanese,
    Korean,
};

// The first language file that matches, in this order; any other file gets the base layout.
Variant VariantOf(const CString& file)
{
    const struct
    {
        const char* file;
        Variant variant;
    } table[] = {
        {"Spanish(Castilian).txt", Variant::SpanishFrench},
        {"Spanish(Mexican).txt", Variant::SpanishFrench},
        {"Spanish(Modern).txt", Variant::SpanishFrench},
        {"French(France).txt", Variant::SpanishFrench},
        {"Portuguese(Brazil).txt", Variant::Portuguese},
        {"Portuguese(Protugal).txt", Variant::Portuguese},
        {"Chinese(PRC).txt", Variant::Chinese},
        {"Chinese(Taiwan).txt", Variant::ChineseTaiwan},
        {"Japanese.txt", Variant::Japanese},
        {"Korean.txt", Variant::Korean},
    };
    for (auto& entry : table)
        if (file == entry.file)
            return entry.variant;
    return Variant::Base;
}

constexpr int kDivisionPitch = 38;
constexpr int kCameraPitch = 21;
// Rows of the Japanese and Korean layouts lie further right.
constexpr int kWideShift = 28;
// Keys: rows of three.
constexpr int kKeyPitchX = 30;
// Del and the four rows of three take the panel's height: 20 pixels apart, the first this far
// below the panel's top, the middle column this far right of its left.
constexpr int kKeyPitchY = 20;
constexpr int kKeyInsetY = 3;
constexpr int kMiddleKeyInsetX = 35;
// The keypad's keys: Del, then the rows of three.
constexpr int kRowKeys = 12;
// The keypad panel's column in every layout: the Japanese and Korean layouts' columns further
// right were drawn for wider pages and would leave these.
constexpr int kPanelX = 637;
// The motion page's first camera row: below its camera frame's caption.
constexpr int kMotionCameraTop = 24;

tagPAGEELEMENT Element(int x, int y, const setupcells::Cell& cell)
{
    return {x, y, cell.x, cell.y, cell.cx, cell.cy};
}

tagCELLAREA Area(const setupcells::Cell& cell)
{
    return {cell.x, cell.y, cell.cx, cell.cy};
}

bool IsWide(Variant v)
{
    return v == Variant::Japanese || v == Variant::Korean;
}

bool IsChinese(Variant v)
{
    return v == Variant::Chinese || v == Variant::ChineseTaiwan;
}

// Send, Close and Help: their captions by variant. The row stands where the base puts it in
// every language: the pages have one layout for all of them, and the variants' higher rows (the
// Japanese and Korean one further right too) were drawn for pages laid out otherwise: here they
// would cross the pages' lowest controls or leave the page.
void PlacePageButtons(CSkinLayout& layout, Variant v)
{
    using namespace setupcells;
    const int pageX[CSkinLayout::PAGE_BUTTONS] = {530, 604, 678};
    constexpr int kPageY = 552;
    PageButtonCaption caption[CSkinLayout::PAGE_BUTTONS] = {kSendBase, kCloseBase, kHelpBase};
    switch (v)
    {
        case Variant::Portuguese:
            caption[CSkinLayout::PAGE_SEND] = kSendPortuguese;
            caption[CSkinLayout::PAGE_CLOSE] = kClosePortuguese;
            break;
        case Variant::Chinese:
        case Variant::ChineseTaiwan:
            caption[CSkinLayout::PAGE_SEND] = kSendChinese;
            if (v == Variant::ChineseTaiwan)
                caption[CSkinLayout::PAGE_HELP] = kHelpTaiwan;
            break;
        case Variant::Japanese:
            caption[CSkinLayout::PAGE_SEND] = kSendJapanese;
            caption[CSkinLayout::PAGE_CLOSE] = kCloseJapanese;
            caption[CSkinLayout::PAGE_HELP] = kHelpJapanese;
            break;
        case Variant::Korean:
            caption[CSkinLayout::PAGE_SEND] = kSendKorean;
            caption[CSkinLayout::PAGE_CLOSE] = kCloseKorean;
            caption[CSkinLayout::PAGE_HELP] = kHelpKorean;
            break;
        default:
            break;
    }
    for (int i = 0; i < CSkinLayout::PAGE_BUTTONS; ++i)
        layout.m_aPageButton[i] = Element(pageX[i], kPageY, PageButtonCell(caption[i]));
}

// The screen-division page: a row of division buttons above two rows of camera buttons. The
// rows keep the base height in every language: the Korean layout's higher rows would lie over
// the page's "Camera Selection" caption.
void PlaceDivisionPage(CSkinLayout& layout, Variant v)
{
    const int shift = IsWide(v) ? kWideShift : 0;
    constexpr int kDivisionY = 75;
    for (int i = 0; i < CSkinLayout::DIVISION_BUTTONS; ++i)
        layout.m_aDivisionButton[i] =
            Element(80 + shift + kDivisionPitch * i, kDivisionY, setupcells::DivisionCell(i));
    constexpr int kCameraY = 212;
    constexpr int kRow = CSkinLayout::NUMBERED_BUTTONS;
    for (int i = 0; i < CSkinLayout::CAMERAS; ++i)
        layout.m_aDivisionCamera[i] =
            Element(73 + shift + kCameraPitch * (i % kRow), kCameraY + kCameraPitch * (i / kRow),
                    setupcells::NumberCell(i + 1));
}

// The modem page: cameras 1 to 16 above 17 to 32.
void PlaceModemPage(CSkinLayout& layout, Variant v)
{
    const int shift = IsWide(v) ? kWideShift : 0;
    const int cameraY = IsWide(v) || IsChinese(v) ? 313 : 338;
    constexpr int kRow = CSkinLayout::NUMBERED_BUTTONS;
    for (int i = 0; i < kRow; ++i)
    {
        const int x = 160 + shift + kCameraPitch * i;
        layout.m_aModemNumber[i] =
            Element(x, cameraY - kCameraPitch, setupcells::NumberCell(i + 1));
        layout.m_aModemCamera[i] = Element(x, cameraY, setupcells::NumberCell(kRow + i + 1));
    }
}

// The keypad: its panel, Del above the rows of three, and the same keys in the setup password
// dialog.
void PlaceKeypad(CSkinLayout& layout, Variant v)
{
    using namespace setupcells;
    struct
    {
        int x, y;
    } panel{kPanelX, 397};
    int secondX = 205;
    if (IsChinese(v))
        panel.y -= 44;
    else if (v == Variant::Japanese)
    {
        panel.y = 373;
        secondX += 50;
    }
    else if (v == Variant::Korean)
    {
        panel.y = 353;
        secondX += 50;
    }
    // The keys: Del (in the middle column) at these places, in the page and in the dialog.
    const struct
    {
        int x, y;
    } keys{panel.x + kMiddleKeyInsetX, panel.y + kKeyInsetY};
    constexpr int kSecondPanelY = 33;
    constexpr int kSecondY = kSecondPanelY + kKeyInsetY;
    const Cell& area = kKeypadPanel;
    layout.m_aKeypad[CSkinLayout::KEYPAD_PANEL] = {
        panel.x,      panel.y, area.x, area.y, area.cx, area.cy, secondX - kMiddleKeyInsetX,
        kSecondPanelY};
    const Cell del = KeyCell(kKeyDel);
    layout.m_aKeypad[CSkinLayout::KEYPAD_DEL] = {keys.x, keys.y, del.x,   del.y,
                                                 del.cx, del.cy, secondX, kSecondY};
    for (int k = 0; k < kRowKeys; ++k)
    {
        const int col = k % 3, row = k / 3 + 1;
        const Cell cell = KeyCell(kKeyDel + 1 + k);
        layout.m_aKeypad[CSkinLayout::KEYPAD_DEL + 1 + k] = {keys.x + kKeyPitchX * (col - 1),
                                                             keys.y + kKeyPitchY * row,
                                                             cell.x,
                                                             cell.y,
                                                             cell.cx,
                                                             cell.cy,
                                                             secondX + kKeyPitchX * (col - 1),
                                                             kSecondY + kKeyPitchY * row};
    }
}

} // namespace

CSkinLayout::CSkinLayout()
{
    // Every entry that is not set below reads as zero.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    const Variant v = VariantOf(g_strLanguageFile);
    for (int k = 0; k < EMAP_ICONS; ++k)
        m_aEMapIcon[k] = Area(setupcells::kEMapIcon[k]);
    for (int i = 0; i < NUMBER_CELLS; ++i)
        m_aNumberCell[i] = Area(setupcells::NumberCell(i + 1));
    PlacePageButtons(*this, v);
    PlaceDivisionPage(*this, v);
    PlaceModemPage(*this, v);
    PlaceKeypad(*this, v);
    // The camera toggles and the motion page's camera buttons: the pages place them.
    for (int i = 0; i < CAMERAS; ++i)
    {
        m_aCameraToggle[i] = Element(0, 0, setupcells::NumberCell(i + 1));
        m_aMotionCamera[i] = Element(0, 0, setupcells::MotionCameraCell(i));
    }
    m_nMotionCameraTop = kMotionCameraTop;
    m_setupPasswordDialog = Element(0, 0, setupcells::kPasswordDialogFace);
}
