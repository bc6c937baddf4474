/*
 * Sets up a report list: Create adds selection and grid styles once the window exists, and
 * SetColumns replaces the whole contents.
 */
#include "backupschedule/BackupListCtrl.h"

BOOL CBackupListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CListCtrl::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    return TRUE;
}

void CBackupListCtrl::SetColumns(std::initializer_list<Column> columns)
{
    DeleteAllItems();
    // Removes column 0 until none is left.
    while (DeleteColumn(0))
    {
    }
    int index = 0;
    for (const Column& column : columns)
        InsertColumn(index++, column.text, LVCFMT_LEFT, column.width);
}
