// What the search mode selection tells the console: the playback source last chosen, which the
// console's play command reads when it creates the play thread. User-interface thread.
#pragma once

class CSearchSourceConsole
{
public:
    virtual ~CSearchSourceConsole() = default;
    virtual void SetSearchSourceType(int nSourceType) = 0;
    // The order of the dates the console shows (0 yyyy/mm/dd, its first setting, 1 mm/dd/yyyy,
    // 2 dd/mm/yyyy), which the lists of recorded periods follow.
    virtual int GetShownDateOrder() const { return 0; }
};
