// File transfer library: ZMODEM send and receive over a channel of the serial library, run one
// step at a time so the caller can keep its window alive and cancel between steps.
#pragma once

#include "win/WinTypes.h"

namespace cdrv
{

// Protocol number of ZMODEM.
constexpr int CDRVXFER_ZMODEM = 6;

// Results of a step.
constexpr int CDRVXFER_ERR_OK = 0;        // the transfer ended well
constexpr int CDRVXFER_CONTINUE = 4;      // call again
constexpr int CDRVXFER_ERR_PROTOCOL = 1;  // unknown protocol or bad control block
constexpr int CDRVXFER_ERR_FILE = 2;      // the local file could not be read or written
constexpr int CDRVXFER_ERR_CANCELLED = 3; // the peer cancelled
constexpr int CDRVXFER_ERR_TIMEOUT = 5;   // the peer stopped answering
constexpr int CDRVXFER_ERR_RETRIES = 6;   // too many errors in a row
constexpr int CDRVXFER_ERR_BADNAME = 7;   // the peer announced a name that is not a plain name
constexpr int CDRVXFER_ERR_SKIPPED = 8;   // the peer refused the file
constexpr int CDRVXFER_ERR_PORT = 9;      // the channel is not open

// Receive options.
constexpr DWORD CDRVXFER_RX_KEEP = 0x200000;    // an existing file of the same name is kept
constexpr DWORD CDRVXFER_RX_REPLACE = 0x400000; // an existing file of the same name is replaced
// Set by every step that moved the transfer on; the caller clears it after each pass.
constexpr DWORD CDRVXFER_ACTIVITY = 0x80000000u;

constexpr int CDRVXFER_MSG_SIZE = 50;

class ZmodemSession;

// Control block of one transfer. The caller fills the port part once and the file part for each
// transfer; the library fills what it reports.
struct CDRVXFERBLOCK
{
    // Port part.
    int nChannel = -1;
    BYTE* pBuffer = nullptr; // working buffer for file reads and writes
    int nBufferSize = 0;
    int nRetryTicks = 10;         // one wait for a reply before it is asked again
    int nHeaderTimeoutTicks = 90; // longest silence while a header is awaited
    int nDataTimeoutTicks = 90;   // longest silence inside a data packet

    // File part.
    char szPath[260] = {}; // file to send; receive target: a folder with a pattern
                           // ("dir\*.*") or a file path
    int nOption = 0;       // largest burst in 1024-byte packets before an ACK (0 = stream)
    DWORD dwFlags = 0;     // CDRVXFER_RX_* and CDRVXFER_ACTIVITY
    int nErrorCount = 0;   // errors in a row
    int nTotalErrors = 0;  // errors of the whole transfer

    // Reported.
    char szMessage[CDRVXFER_MSG_SIZE] = {}; // last text the peer sent outside frames
    long lAnnouncedSize = 0;                // size the sender announced
    char szAnnouncedName[256] = {};         // name the sender announced
    long lSendSize = 0;                     // size of the file being sent
    long lBytesDone = 0;                    // bytes moved so far
    char szResultPath[260] = {};            // file written by a receive that ended well

    ZmodemSession* pSession = nullptr; // owned by the library; released by CdrvXferEnd
};

// One step of a send. CDRVXFER_CONTINUE while it goes on, CDRVXFER_ERR_OK at the end.
int CdrvXferSend(int protocol, CDRVXFERBLOCK* block);
// One step of a receive, same results. A file that did not arrive whole is not kept.
int CdrvXferReceive(int protocol, CDRVXFERBLOCK* block);
// Ends the transfer: a transfer still running is cancelled towards the peer and a partial
// received file is removed. Always call it after the last step.
int CdrvXferEnd(CDRVXFERBLOCK* block);

} // namespace cdrv
