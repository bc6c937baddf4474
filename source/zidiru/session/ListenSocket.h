// The listening socket of one data-connection exchange of the older LAN link.
#pragma once

#include "afx/AsyncSocket.h"

class ListenSocket : public CAsyncSocket
{
public:
    ~ListenSocket() override = default;
};
