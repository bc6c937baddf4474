// Wire records of the older text protocol over TCP (all integers little-endian). Shared with
// the fake older site of the tests.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// Station to site on the command connection, followed by `length` bytes of text.
struct LAN_COMMAND_HEADER
{
    uint16_t command;
    uint16_t sequence;
    uint16_t length;
    uint16_t parameter;
};
static_assert(sizeof(LAN_COMMAND_HEADER) == 8, "command header");

// Site to station on the command connection, followed by `length` bytes of body.
struct LAN_ACK_HEADER
{
    uint16_t command;
    uint16_t length;
};
static_assert(sizeof(LAN_ACK_HEADER) == 4, "acknowledgement header");

// Before every file on a data connection, both directions.
struct LAN_FILE_HEADER
{
    int32_t size;
    char name[32];
};
static_assert(sizeof(LAN_FILE_HEADER) == 36, "data-connection header");

// Site to station after acknowledgement 3, followed by the images one after another.
struct LAN_NOWSCREEN_HEADER
{
    int32_t count;
    int32_t sizes[16];
    char names[16][32];
};
static_assert(sizeof(LAN_NOWSCREEN_HEADER) == 580, "now-screen header");

#pragma pack(pop)

constexpr int LAN_MAX_TEXT = 248;
constexpr int LAN_MAX_ACK_BODY = 4095;
constexpr uint32_t LAN_FIRST_SEQUENCE = 20001;
constexpr uint32_t LAN_LAST_SEQUENCE = 20100;
