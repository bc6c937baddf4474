// The statuses of a play thread's loop, one set for the engine that runs them and for every
// window that asks for one or reads the one in force.
#pragma once

enum PlayStatus : int
{
    STATUS_NONE = 0, // as a next status: none asked
    STATUS_PLAY = 1,
    STATUS_STEP_FORWARD = 2,
    STATUS_BACK_PLAY = 3,
    STATUS_STEP_BACKWARD = 4,
    STATUS_DAY_START = 5,
    STATUS_PAUSE = 6, // before a jump: no picture is delivered
    STATUS_STOPPED = 7,
    STATUS_PLAY_FROM_TIME = 8,
    STATUS_INDEX_ITEM = 9,
    STATUS_DAY_END = 10,
};
