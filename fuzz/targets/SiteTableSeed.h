// What the fuzz targets of the dBase files share: the modem site table's layout, and the check
// that ends a run when a promise of the reader does not hold.
#pragma once

#include "xbase/DbfTable.h"

#include <cstdlib>

inline void FuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

// An empty table of the modem site table's fields, dated so that its bytes never change.
inline xbase::CDbfTable FuzzSiteTable()
{
    xbase::CDbfTable t;
    t.Create({{"CODE", 'C', 7, 0},
              {"PHONE", 'C', 20, 0},
              {"NAME", 'C', 40, 0},
              {"PASSWORD", 'N', 5, 0}});
    t.SetUpdateDate(126, 12, 15);
    return t;
}
