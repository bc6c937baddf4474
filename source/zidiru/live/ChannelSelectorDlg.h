// The wave output's channel selector (child dialog 104): sixteen push-like check buttons "1" to
// "16" (ids 1799 to 1814 in channel order) and the mask of the channels they select, bit n - 1
// for channel n. With single selection a click selects its channel alone; the other kind leaves
// the buttons as they are. Nothing reads the mask yet. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

class CChannelSelectorDlg : public CDialog
{
public:
    enum
    {
        IDD = 104,
        IDC_CHANNEL_FIRST = 1799, // channel 1; channel n is IDC_CHANNEL_FIRST + n - 1
        CHANNELS = 16,
        IDC_CHANNEL_LAST = IDC_CHANNEL_FIRST + CHANNELS - 1,
    };
    // Selection kinds.
    enum
    {
        SELECT_SINGLE = 1001,
        SELECT_NONE = 1002, // a click changes nothing
    };

    // Creates the modeless child dialog in pParent. nChannels: 4, 8 or 16 buttons shown.
    CChannelSelectorDlg(int nSelectKind, int nChannels, CWnd* pParent);

    BOOL OnInitDialog() override;
    // Sets every button's check from the mask and shows them.
    void SetMask(WORD wMask);
    WORD GetMask() const { return m_wMask; }
    BOOL IsChannelChecked(int nChannel) const;

protected:
    void OnSingleSelect(UINT nID);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    // The buttons as the check states say.
    void UpdateButtons();

    int m_anCheck[CHANNELS] = {};
    int m_nSelectKind;
    int m_nChannels;
    WORD m_wMask = 0;
};
