// Serial port and modem library: channels over termios devices (a real port or a pty).
// Time-outs are counted in ticks of 1/18 s; the tick length can be shortened for tests.
#pragma once

#include "win/WinTypes.h"

namespace cdrv
{

// Number of channels the library manages.
int CdrvChannelCount();

// Non-zero when the channel number is valid and no port is open on it.
int CdrvIsChannelFree(int channel);

// Device a COM index (0 to 4) opens; default "/dev/ttyS<index>". Null restores the default.
void CdrvSetPortDevice(int comIndex, const char* devicePath);

// Length of one tick in microseconds (default 1000000 / 18). 0 restores the default.
void CdrvSetTickMicroseconds(unsigned int micros);
unsigned int CdrvTickMicroseconds();

// Opens the device of the COM index on the channel. The I/O base and interrupt number are those
// of the PC port and only recorded; the buffer sizes bound the library's own buffers.
// 0 = initialised; non-zero on a busy channel, a bad index or a device that does not open.
int InitializePort(int channel, int comIndex, WORD ioBase, WORD irq, int reserved1, int reserved2,
                   int rxBufferSize, int txBufferSize, int reserved3);

// Line settings: speed code (7 = 9600, 12 = 14400, 8 = 19200, 13 = 28800, 9 = 38400,
// 10 = 57600, 11 = 115200, or a rate in bit/s), parity (0 none, 1 odd, 2 even), data bits code
// (3 = eight bits, 2 = seven), stop bits code (0 = one, 1 = two), flow control code
// (4 = hardware RTS/CTS, 0 = none). 0 = applied.
int SetPortCharacteristics(int channel, int speedCode, int parity, int dataBits, int stopBits,
                           WORD flowControl);

// Rate in bit/s the channel's line runs at (the nearest standard rate not above the one asked).
int CdrvGetPortSpeed(int channel);

// What the channel was opened with: COM index, I/O base, interrupt number and the speed code
// last applied. False for a closed channel.
bool CdrvGetPortConfig(int channel, int* comIndex, WORD* ioBase, WORD* irq, int* speedCode);

// Closes the port of the channel. 0 = released (also for a channel with no port).
int CdrvReleasePort(int channel);

// Next received byte, -1 when none is waiting.
int CdrvReadByte(int channel);

// Sends a NUL-terminated text. -1 = sent; 0 on failure.
int CdrvSendText(int channel, const char* text);

// Sends the command (when not null or empty), then reads the line until one of the replies
// (a list ended by a null entry) has been read or the time runs out. Returns the index of the
// reply read, -1 on time-out. Bytes after the reply stay waiting for CdrvReadByte.
int CdrvSendAndWait(int channel, int timeoutTicks, const char* command, const char* const* replies);

// Hook called about once a tick while a blocking call waits; returning 0 ends the wait.
typedef int (*CDRV_TIMEOUT_FUNC)(int channel);
// Sets or (with null) removes the wait hook of the channel. -1 on a bad channel.
int CdrvSetTimeoutFunction(int channel, CDRV_TIMEOUT_FUNC hook);

// Hangs the modem up: drops DTR, then escapes to command mode and sends "ATH0". 0 = hung up.
int CdrvHangUpModem(int channel);

// Line mode: 0 = protocol, 2 = terminal. 0 = set.
int CdrvSetLineMode(int channel, int mode);
int CdrvGetLineMode(int channel);

// Number of received bytes waiting; -1 on a closed channel.
int CdrvQueryPort(int channel);

// Writes bytes as they are. Count written, -1 on failure.
int CdrvWriteBytes(int channel, int length, const BYTE* bytes);

// Reads up to `length` waiting bytes. Count read, -1 on a closed channel.
int CdrvReadBlock(int channel, int length, BYTE* buffer);

// Waits until `count` bytes are waiting or `timeoutTicks` have passed; the count waiting.
int CdrvWaitReceived(int channel, int count, int timeoutTicks);

// Writes raw bytes, waiting up to `timeoutTicks` for the line to take them; false on failure.
// Shared with the transfer library.
bool CdrvWriteAll(int channel, const BYTE* bytes, size_t length, int timeoutTicks);

// Waits for received data up to `micros`; true when a byte is waiting.
bool CdrvWaitReadable(int channel, long long micros);

} // namespace cdrv
