// What the search mode selection tells the console: the playback source last chosen, which the
// console's play command reads when it creates the play thread. User-interface thread.
#pragma once

class CSearchSourceConsole
{
public:
    virtual ~CSearchSourceConsole() = default;
    virtual void SetSearchSourceType(int nSourceType) = 0;
};
