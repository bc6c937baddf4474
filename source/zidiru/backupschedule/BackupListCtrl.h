// CBackupListCtrl: a report list of the backup schedule dialog, with full-row selection and grid
// lines from its creation on. User-interface thread.
#pragma once

#include "afx/CommCtrl.h"

class CBackupListCtrl : public CListCtrl
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Drops every row and column, then adds the columns (header text, width), left-aligned.
    struct Column
    {
        const char* text;
        int width;
    };
    void SetColumns(std::initializer_list<Column> columns);
};
