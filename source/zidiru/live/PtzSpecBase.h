// Base of the PTZ specification and of its holder: both are deleted through it.
#pragma once

class CPtzSpecBase
{
public:
    virtual ~CPtzSpecBase() = default;
};
