// COemSiteNSPos: the screen layout of the search window. For every control it gives the place
// in the window and the cell in the button skin (a cell's four states lie side by side: normal,
// pressed, disabled, hover), the pieces of the background skin, the window's outline and the
// word of show flags. COemSiteNSPosOLDGUI is the classic layout, the one the station uses.
// The skin generator reads the same cells, so the pictures and the places never disagree.
// Not thread-safe: the window that owns it uses it on the user-interface thread.
#pragma once

#include "layout/QRect.h"

#include <array>

class CellCursor;

class COemSiteNSPos
{
public:
    // The window's controls, by role.
    enum Control
    {
        NSP_STOP,
        NSP_PREVIOUS,
        NSP_PLAY,
        NSP_NEXT,
        NSP_LAST,
        NSP_FIRST,
        NSP_BPLAY,
        NSP_PRINT,
        NSP_BACKUP,
        NSP_SCALE,
        NSP_SAVE_REMOTE,
        NSP_AUDIO,
        NSP_DIVIDE16,
        NSP_DIVIDE9,
        NSP_DIVIDE4,
        NSP_DIVIDE_MENU,
        NSP_BOOKMARK,
        NSP_EXIT,
        NSP_ZOOM_MODE,
        NSP_PANORAMA,
        NSP_REFRESH,
        NSP_HIDE,
        NSP_IMAGE_UNDO,
        NSP_CONTROLS
    };
    enum Spin
    {
        NSP_SPIN_HOUR,
        NSP_SPIN_MINUTE,
        NSP_SPIN_ZOOM,
        NSP_SPIN_BRIGHTNESS,
        NSP_SPIN_CONTRAST,
        NSP_SPIN_NOISE,
        NSP_SPIN_DESKEW,
        NSP_SPIN_GAMMA,
        NSP_SPIN_SHARPNESS,
        NSP_SPIN_ROTATION,
        NSP_SPINS
    };
    enum Slider
    {
        NSP_SLIDER_SKIP,
        NSP_SLIDER_DELAY,
        NSP_SLIDERS
    };
    // A slider's cells: track, start cap, end cap, thumb.
    enum SliderCell
    {
        NSP_TRACK,
        NSP_START_CAP,
        NSP_END_CAP,
        NSP_THUMB,
        NSP_SLIDER_CELLS
    };
    // The divisions the divide button can show.
    static constexpr int kDivisions[] = {4, 6, 9, 10, 13, 16, 36};
    static constexpr int DIVISION_COUNT = 7;

    struct SpinPos
    {
        CQRect place;      // in the window
        CQRect background; // cell in the button skin
        CQRect number;     // where the number goes, in the spinner
        CQRect upCell, downCell;
        CQRect upPlace, downPlace; // in the spinner
    };
    struct SliderPos
    {
        CQRect place;
        std::array<CQRect, NSP_SLIDER_CELLS> cells;
        POINT label; // where its label is drawn, in the window
    };
    // The background: a base piece, then a filler piece repeated down and one repeated across.
    struct Background
    {
        CQRect base; // cell in the background skin
        POINT baseAt;
        CQRect fillDown;
        POINT fillDownAt;
        int nFillDown;
        CQRect fillAcross;
        POINT fillAcrossAt;
        int nFillAcross;
    };
    // The window's outline: its rectangle cut at the top by a line, with a raised step at the
    // right edge.
    struct Outline
    {
        LONG nTopLine;
        LONG nStepWidth;
        LONG nStepHeight;
    };

    // The time-line panel's pieces: frame pieces in the background skin, buttons, sliders and
    // check cells in the button skin (cells of several states lie side by side).
    struct PanelCells
    {
        // In the background skin.
        CQRect topLeft, ruler, topRight, left, right, bottom;
        CQRect separatorTop, separator, separatorBottom;
        CQRect cameraTile, optionFrame, listHeader, listFooter, pickerSkin, timeBackground;
        // In the button skin.
        CQRect cameraCell, hTrack, hThumb, hMin, hMax, vTrack, vThumb, vUp, vDown;
        CQRect pickerButton, optionCell, selectAll, clear, further, timeUp, timeDown;
        LONG nRowHeight; // one camera's row
    };

    virtual ~COemSiteNSPos() = default;

    // Whether the layout shows the controls of a show bit (0 always shows).
    BOOL IsCtrlShow(DWORD dwBit) const { return dwBit == 0 || (m_dwShowFlag & dwBit) != 0; }
    DWORD GetShowFlag() const { return m_dwShowFlag; }
    void SetShowFlag(DWORD dwFlag) { m_dwShowFlag = dwFlag; }
    // Switches between the layout's two scales (0 or 1; other values change nothing).
    virtual void ScaleChange(long nScale) = 0;
    long GetScale() const { return m_nScale; }

    const CQRect& GetWindowRect() const { return m_rcWindow; }
    const CQRect& GetPanelRect() const { return m_rcPanel; }
    const CQRect& GetCell(Control c) const { return m_aCell[c]; }
    const CQRect& GetPlace(Control c) const { return m_aPlace[c]; }
    void SetPlace(Control c, const CQRect& place) { m_aPlace[c] = place; }
    // The divide button's cell for a division of kDivisions; an empty cell for any other.
    CQRect GetDivideCell(int nDivision) const;
    const CQRect& GetInitialDivideCell() const { return m_aDivideCell[0]; }
    const CQRect& GetScaleCell(int n) const { return m_aScaleCell[n & 1]; }
    const CQRect& GetZoomModeCell(int nMode) const { return m_aZoomModeCell[nMode % 3]; }
    const CQRect& GetSaveRemoteCell(BOOL bOn) const { return m_aSaveRemoteCell[bOn ? 1 : 0]; }
    SpinPos& GetSpin(Spin s) { return m_aSpin[s]; }
    const SpinPos& GetSpin(Spin s) const { return m_aSpin[s]; }
    const SliderPos& GetSlider(Slider s) const { return m_aSlider[s]; }
    const Background& GetBackground() const { return m_background; }
    const Outline& GetOutline() const { return m_outline; }
    // Where the divide popup's bottom-left corner goes.
    POINT GetDivideMenuPoint() const { return m_ptDivideMenu; }
    // The strip of the zoom indicator, repainted when the zoom level changes.
    const CQRect& GetZoomStrip() const { return m_rcZoomStrip; }
    const PanelCells& GetPanelCells() const { return m_panel; }
    // The skin pictures' sizes (the generator draws them this big).
    SIZE GetButtonSkinSize() const { return m_szButtonSkin; }
    SIZE GetBackgroundSkinSize() const { return m_szBackgroundSkin; }

protected:
    DWORD m_dwShowFlag = 0;
    long m_nScale = 0;
    CQRect m_rcWindow;
    CQRect m_rcPanel;
    std::array<CQRect, NSP_CONTROLS> m_aCell{};
    std::array<CQRect, NSP_CONTROLS> m_aPlace{};
    std::array<CQRect, DIVISION_COUNT> m_aDivideCell{};
    std::array<CQRect, 2> m_aScaleCell{};
    std::array<CQRect, 3> m_aZoomModeCell{};
    std::array<CQRect, 2> m_aSaveRemoteCell{};
    std::array<SpinPos, NSP_SPINS> m_aSpin{};
    std::array<SliderPos, NSP_SLIDERS> m_aSlider{};
    Background m_background{};
    Outline m_outline{};
    POINT m_ptDivideMenu{};
    CQRect m_rcZoomStrip;
    PanelCells m_panel{};
    SIZE m_szButtonSkin{};
    SIZE m_szBackgroundSkin{};
};

// The classic layout: the window covers the console's 1024 x 768 client area, cut down to a
// strip along the bottom and a column at the right.
class COemSiteNSPosOLDGUI : public COemSiteNSPos
{
public:
    COemSiteNSPosOLDGUI();
    void ScaleChange(long nScale) override;

    static constexpr DWORD SHOW_ALL = 0x1FFFFF;

private:
    void MakePanelButtons(CellCursor& cells);
    void MakePanelFrame(LONG nTop);
};
