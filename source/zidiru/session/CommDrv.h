// The serial modem driver: the one serial port of the older text protocol, the modem on it,
// texts, replies, single bytes and ZMODEM files. Time-outs are in ticks of 1/18 s.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <mutex>
#include <string>

// Transfer hooks: message hook (text the site sent during a receive; 0 aborts), progress hook
// (total, done), abort hook (line dropped or too many errors), cancelled hook (receive cancelled).
typedef int (*PFN_COMMDRV_MESSAGE)(const char* pszMessage);
typedef void (*PFN_COMMDRV_PROGRESS)(long lTotal, long lDone);
typedef void (*PFN_COMMDRV_ABORT)();
typedef void (*PFN_COMMDRV_CANCELLED)();

class CCommDrv
{
public:
    enum
    {
        PENDING_SIZE = 1024,
        BUFFER_SIZE = 1024,
        NAME_SIZE = 256,
    };

    CCommDrv();
    virtual ~CCommDrv();

    void ResetState();
    BOOL OpenPort(int nDialMode, int nPort, int nIrq, int nSpeed);
    BOOL ClosePort();
    BOOL IsPortOpen() const { return m_nChannel != -1; }
    BOOL IsConnected() const { return m_bOnline; }
    void SetOnline();
    BOOL IsDialling() const;
    int Dial(const char* pszNumber, int nTimeoutTicks);
    BOOL HangUp();
    BOOL HangUpModem();
    BOOL SendText(const char* pszText, int nTimeout = 0);
    // Queues a text for the end of the running transfer; FALSE when it does not fit whole.
    BOOL QueueText(const char* pszText);
    int SendAndWait(const char* pszCommand, const char* const* ppszReplies, int nTimeoutTicks);
    int ReadByte();
    BOOL SetLineMode(int nMode);
    BOOL SendFile(const char* pszPath);
    BOOL ReceiveFile(const char* pszTarget, BOOL bOption);
    BOOL IsReceivingFile() const { return m_bReceiving; }
    BOOL IsSendingFile() const { return m_bSending; }
    void CancelReceive() { m_bReceiving = FALSE; }
    void CancelSend() { m_bSending = FALSE; }
    void GetReceiveFileName(char* pszBuffer) const;
    void SetReceiveFileName(const char* pszName);
    long GetReceiveFileSize() const { return m_lReceiveSize; }
    long GetSendFileSize() const { return m_lSendSize; }
    int GetDialMode() const { return m_nDialMode; }
    void ResetTransferCounters();
    void SetCallbacks(PFN_COMMDRV_MESSAGE pfnMessage, PFN_COMMDRV_PROGRESS pfnProgress,
                      PFN_COMMDRV_ABORT pfnAbort, PFN_COMMDRV_CANCELLED pfnCancelled);

    int QueryPort();
    BOOL WriteBytes(const BYTE* pBytes, int nLength, int* pnWritten);
    // Reads up to nLength waiting bytes; -1 while the line is not on-line.
    int OnlineCall7(BYTE* pBuffer, int nLength);
    // Waits up to nTicks for nCount bytes; the count waiting, -1 while the line is not on-line.
    int OnlineCall20(int nTicks, int nCount);

    // Text queued for the end of the running transfer.
    std::string GetPendingText() const;

private:
    int m_nDialMode;
    std::atomic<int> m_nChannel; // the receive thread watches it while others close the port
    // The line is used by the transfer's thread while others hang up, cancel, queue texts and
    // read the progress: flags and sizes are atomic, the two texts are read and written under
    // m_textLock.
    mutable std::mutex m_textLock;
    char m_szPending[PENDING_SIZE];
    std::atomic<BYTE> m_bOnline;
    BYTE m_abTransfer[BUFFER_SIZE];
    char m_szReceiveName[NAME_SIZE];
    std::atomic<BYTE> m_bReceiving;
    std::atomic<BYTE> m_bSending;
    std::atomic<long> m_lReceiveSize;
    std::atomic<long> m_lSendSize;
};

extern CCommDrv* g_pCommDrv;
