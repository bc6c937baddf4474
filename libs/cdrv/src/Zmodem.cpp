// ZMODEM sender and receiver, one bounded step per call.
#include "cdrv/CdrvXfer.h"

#include "cdrv/Cdrv.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cdrv
{

namespace
{

constexpr BYTE ZPAD = '*';
constexpr BYTE ZDLE = 0x18;
constexpr BYTE ZBIN = 'A';
constexpr BYTE ZHEX = 'B';
constexpr BYTE ZBIN32 = 'C';

// The type travels as the first byte of a header, and the header readers return it as 0 to 255.
// Reader errors are negative, so the two cannot be confused.
enum FrameType
{
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZABORT = 7,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZFERR = 12,
    ZCRC = 13,
    ZCHALLENGE = 14,
    ZCOMPL = 15,
    ZCAN = 16,
    ZFREECNT = 17,
    ZCOMMAND = 18,
};

// End characters of data packets. After ZCRCE or ZCRCW the receiver goes back to waiting for a
// header; after ZCRCG or ZCRCQ it reads on. ZCRCQ and ZCRCW also ask for a ZACK.
constexpr BYTE ZCRCE = 'h';
constexpr BYTE ZCRCG = 'i';
constexpr BYTE ZCRCQ = 'j';
constexpr BYTE ZCRCW = 'k';
constexpr BYTE ZRUB0 = 'l';
constexpr BYTE ZRUB1 = 'm';

// Capability bits in the last byte of ZRINIT. The sender here looks at CANFC32 alone, to choose
// between 32-bit and 16-bit checks.
constexpr BYTE CANFDX = 0x01;
constexpr BYTE CANOVIO = 0x02;
constexpr BYTE CANFC32 = 0x20;

// Results of the readers besides frame types and frame ends.
constexpr int R_TIMEOUT = -2;
constexpr int R_ERROR = -3;
constexpr int R_CANCEL = -4;

// Longest data packet accepted from a peer.
constexpr size_t kMaxPacket = 8192;
constexpr size_t kSendPacket = 1024;
// Bytes taken from the line at a time.
constexpr size_t kReadChunk = 4096;
// The short control sequences (cancel, "rz", "OO") get one second, 18 ticks, to go out.
constexpr int kControlWriteTicks = 18;
// Errors in a row a transfer lives through; the next one ends it.
constexpr int kMaxErrorsInARow = 10;

// Bitwise CRC with polynomial 0x1021, high bit first and starting from 0. Byte 1 on a zero crc
// shifts up to 0x8000 and then gives 0x1021.
unsigned short Crc16Update(unsigned short crc, BYTE b)
{
    crc ^= static_cast<unsigned short>(b) << 8;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 0x8000) ? static_cast<unsigned short>((crc << 1) ^ 0x1021)
                             : static_cast<unsigned short>(crc << 1);
    return crc;
}

const DWORD* Crc32Table()
{
    static DWORD table[256];
    // The static initialiser fills the table on the first call, and the language makes other
    // threads wait for it. Entry 128 shows the step: seven shifts bring it to 1, and the eighth
    // gives 0xEDB88320.
    static bool ready = []
    {
        for (DWORD i = 0; i < 256; ++i)
        {
            DWORD c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    return table;
}

DWORD Crc32Update(DWORD crc, BYTE b)
{
    return Crc32Table()[(crc ^ b) & 0xff] ^ (crc >> 8);
}

// The position a header carries, low byte first.
long HeaderPosition(const BYTE hdr[4])
{
    // Undoes what SendPos builds: bytes 00 04 00 00 are position 1024. The cast keeps the top
    // byte's shift in long.
    return hdr[0] | (hdr[1] << 8) | (hdr[2] << 16) | (static_cast<long>(hdr[3]) << 24);
}

// No end character after the bytes (headers have none; data packets end with one).
constexpr int kNoEnd = -1;

// The check value of a header or packet: its bytes, then its end character when it has one. A
// 16-bit check goes out high byte first; a 32-bit one is sent inverted, low byte first.
DWORD CheckValue(bool crc32, const BYTE* data, size_t len, int end = kNoEnd)
{
    if (crc32)
    {
        DWORD crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < len; ++i)
            crc = Crc32Update(crc, data[i]);
        if (end != kNoEnd)
            crc = Crc32Update(crc, static_cast<BYTE>(end));
        return ~crc;
    }
    unsigned short crc = 0;
    for (size_t i = 0; i < len; ++i)
        crc = Crc16Update(crc, data[i]);
    if (end != kNoEnd)
        crc = Crc16Update(crc, static_cast<BYTE>(end));
    return crc;
}

size_t CheckLength(bool crc32)
{
    return crc32 ? 4 : 2;
}

// The check bytes in the order they travel.
void CheckBytes(bool crc32, DWORD check, BYTE out[4])
{
    // A 16-bit 0x1021 goes out as 10 21; a 32-bit 0x12345678 goes out as 78 56 34 12. Sender and
    // receiver both use this, so the order is fixed in one place.
    if (crc32)
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<BYTE>(check >> (8 * i));
    else
    {
        out[0] = static_cast<BYTE>(check >> 8);
        out[1] = static_cast<BYTE>(check);
    }
}

// Whether the check bytes received after a header or packet match its bytes.
bool CheckMatches(bool crc32, const BYTE* data, size_t len, int end, const BYTE* received)
{
    // Works out the expected check bytes and compares them as they travel, so a mismatch in the
    // data, the end character or the check itself looks the same.
    BYTE want[4];
    CheckBytes(crc32, CheckValue(crc32, data, len, end), want);
    return std::memcmp(want, received, CheckLength(crc32)) == 0;
}

} // namespace

// One ZMODEM transfer as a state machine. Step does one bounded piece of work in the current state
// and returns, and all progress lives in the members in between. The control block owns the
// session through pSession and must outlive it, because results, flags and error counts are
// written straight into the block.
class ZmodemSession
{
public:
    ZmodemSession(CDRVXFERBLOCK* block, bool sending) : m_block(block), m_sending(sending) {}
    // Deleting a session that is still running cancels it towards the peer, and CdrvXferEnd relies
    // on this.
    ~ZmodemSession() { Close(true); }

    int Step();
    // Cancels a transfer that has not ended and drops a partial file.
    void Close(bool cancelPeer);

private:
    // A smooth send goes S_START, S_WAIT_RINIT, S_WAIT_RPOS, S_SEND_DATA, S_WAIT_EOF_ACK,
    // S_WAIT_FIN, S_DONE. A receive goes from S_START to S_HEADER, moves between S_HEADER and
    // S_DATA for each data frame, and ends in S_DONE. S_DONE and S_FAILED are final: Step does no
    // more work there.
    enum State
    {
        S_START,
        S_WAIT_RINIT,   // sender: waiting for the receiver's ZRINIT
        S_WAIT_RPOS,    // sender: ZFILE sent, waiting for ZRPOS
        S_SEND_DATA,    // sender: streaming data packets
        S_WAIT_EOF_ACK, // sender: ZEOF sent
        S_WAIT_FIN,     // sender: ZFIN sent
        S_HEADER,       // receiver: waiting for a header
        S_DATA,         // receiver: reading data packets
        S_DONE,
        S_FAILED,
    };

    // Reading.
    int GetByte(int timeoutTicks);
    int GetDecoded(int timeoutTicks);
    // Reads `n` plain decoded bytes; 0, a reader error, or R_ERROR at a frame end among them.
    int ReadDecoded(BYTE* out, size_t n);
    int ReadHeader(int firstTicks, BYTE hdr[4]);
    // The next header, or what the step does without one.
    struct HeaderRead
    {
        bool arrived = false;
        int type = 0;
        int stepResult = CDRVXFER_CONTINUE; // without a header
        bool askAgain = false;              // without a header: ask the peer again
    };
    HeaderRead NextHeader(int waitTicks, BYTE hdr[4]);
    int ReadHexHeader(BYTE hdr[4]);
    int ReadBinHeader(bool crc32, BYTE hdr[4]);
    int ReadPacket(std::vector<BYTE>& data);
    void NoteText(BYTE b);
    bool InputWaiting();

    // Writing.
    void PutEscaped(std::vector<BYTE>& out, BYTE b);
    void PutCheck(std::vector<BYTE>& out, bool crc32, const BYTE* data, size_t len,
                  int end = kNoEnd);
    bool Write(const std::vector<BYTE>& out);
    bool SendHexHeader(int type, const BYTE hdr[4]);
    bool SendBinHeader(int type, const BYTE hdr[4]);
    bool SendPacket(const BYTE* data, size_t len, BYTE end);
    bool SendPos(int type, long pos, bool hex);
    void SendCancel();

    // Steps.
    int SendStep();
    int ReceiveStep();
    int Fail(int error);
    int Silence();
    int Error();

    // Sender files.
    bool OpenSource();
    bool SendFileHeader();
    // Receiver files.
    int StartFile(const std::vector<BYTE>& info);
    bool FinishFile();
    void DropPartial();

    CDRVXFERBLOCK* m_block;
    bool m_sending;
    State m_state = S_START;
    int m_result = CDRVXFER_CONTINUE;

    // Bytes already taken from the channel; those before m_inPos are used up. The channel no
    // longer knows of them, so they have to be read from here first.
    std::vector<BYTE> m_in;
    size_t m_inPos = 0;
    // Cancel characters seen in a row by ReadHeader. It is a member so that a run of them split
    // over two steps still adds up.
    int m_canCount = 0;
    // Set by the last intact header and used for the check of the packets that follow it.
    bool m_rxCrc32 = false;
    bool m_txCrc32 = false;
    int m_silentTicks = 0;
    int m_nudges = 0;

    // Sender.
    FILE* m_src = nullptr;
    // File offset of the next byte to send. It must change together with the fseek on m_src, as it
    // is also the position put into ZDATA.
    long m_pos = 0;
    bool m_needDataHeader = true;
    int m_packetsSinceAck = 0;

    // Receiver.
    // The file being received takes its name only when it arrived whole.
    win::AtomicFileWriter m_dst;
    std::string m_final;
    // Bytes written to the partial file, which is also the one position accepted in ZDATA and
    // ZEOF.
    long m_received = 0;
    bool m_inFile = false;
    // Stays set for the rest of the session, so a receive that refused a file ends as skipped even
    // when another one arrived.
    bool m_skipped = false;
};

// ---------------------------------------------------------------------------------------------
// Reading

bool ZmodemSession::InputWaiting()
{
    // Checks the session's own buffer first, since CdrvQueryPort cannot see bytes already moved
    // there.
    return m_inPos < m_in.size() || CdrvQueryPort(m_block->nChannel) > 0;
}

// Takes the line's bytes in chunks and hands them out singly. The wait applies only when nothing
// is buffered or waiting; with 0 ticks the line is polled once. A closed channel gives R_ERROR,
// silence gives R_TIMEOUT.
int ZmodemSession::GetByte(int timeoutTicks)
{
    if (m_inPos >= m_in.size())
    {
        m_in.resize(kReadChunk);
        m_inPos = 0;
        int n = CdrvReadBlock(m_block->nChannel, static_cast<int>(m_in.size()), m_in.data());
        if (n <= 0)
        {
            long long wait = static_cast<long long>(CdrvTickMicroseconds()) * timeoutTicks;
            if (n < 0 || !CdrvWaitReadable(m_block->nChannel, wait))
            {
                // The buffer was enlarged to a full chunk for the read. Left that way, the next
                // call would hand out its zeros as received bytes.
                m_in.clear();
                return n < 0 ? R_ERROR : R_TIMEOUT;
            }
            n = CdrvReadBlock(m_block->nChannel, static_cast<int>(m_in.size()), m_in.data());
        }
        m_in.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (m_in.empty())
            return R_TIMEOUT;
    }
    return m_in[m_inPos++];
}

// Next byte with ZDLE escapes undone. Frame ends come back as 0x100 | end character.
int ZmodemSession::GetDecoded(int timeoutTicks)
{
    for (;;)
    {
        int c = GetByte(timeoutTicks);
        if (c < 0)
            return c;
        if (c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93)
            continue; // flow control bytes travel escaped; raw ones are the line's own
        if (c != ZDLE)
            return c;
        // Counts ZDLE characters in a row: five are a cancel. Two to four followed by something
        // else are neither an escape nor a cancel, so they count as damage.
        int cans = 1;
        for (;;)
        {
            c = GetByte(timeoutTicks);
            if (c < 0)
                return c;
            if (c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93)
                continue;
            if (c != ZDLE)
                break;
            if (++cans >= 5)
                return R_CANCEL;
        }
        if (cans > 1)
            return R_ERROR;
        switch (c)
        {
            case ZCRCE:
            case ZCRCG:
            case ZCRCQ:
            case ZCRCW:
                // The 0x100 bit tells a frame end from data: ZCRCE comes back as 0x168, while a
                // plain 'h' in the data is 0x68.
                return 0x100 | c;
            case ZRUB0:
                return 0x7f;
            case ZRUB1:
                return 0xff;
            default:
                // An escaped byte travels with bit 0x40 flipped, so a valid one has 0x40 set and
                // 0x20 clear: 0x58 becomes 0x18 and 0xD1 becomes 0x91. Other values were damaged
                // on the way.
                if ((c & 0x60) == 0x40)
                    return c ^ 0x40;
                return R_ERROR;
        }
    }
}

void ZmodemSession::NoteText(BYTE b)
{
    // Drops control characters and bytes above ASCII, so line ends between frames do not reach the
    // message.
    if (b < 0x20 || b >= 0x7f)
        return;
    char* msg = m_block->szMessage;
    size_t len = std::strlen(msg);
    // Full at 49 characters: the oldest is dropped, 48 move down, and the new one goes to index 48
    // with the terminator at 49. The message thus holds the latest text.
    if (len + 1 >= CDRVXFER_MSG_SIZE)
    {
        std::memmove(msg, msg + 1, len - 1);
        len -= 1;
    }
    msg[len] = static_cast<char>(b);
    msg[len + 1] = 0;
}

// Waits up to firstTicks for the start of a header, then reads it whole. Text seen between
// frames goes to the message area.
int ZmodemSession::ReadHeader(int firstTicks, BYTE hdr[4])
{
    // Pads seen just before the current byte. A header starts with at least one ZPAD, then ZDLE
    // and a format character, so "**", ZDLE, 'B' leads to a hex header.
    int pads = 0;
    for (;;)
    {
        // The first byte may take as long as the caller allows; once a pad has come, the rest is
        // due within the data time-out.
        int c = GetByte(pads ? m_block->nDataTimeoutTicks : firstTicks);
        if (c < 0)
            return c;
        if (c == ZDLE)
        {
            if (++m_canCount >= 5)
                return R_CANCEL;
        }
        else
            m_canCount = 0;
        // A pad is also accepted with its top bit set, as a line with parity may deliver it.
        if (c == ZPAD || c == (ZPAD | 0x80))
        {
            ++pads;
            continue;
        }
        if (pads && c == ZDLE)
        {
            int f = GetByte(m_block->nDataTimeoutTicks);
            if (f < 0)
                return f;
            if (f == ZDLE)
            {
                // A run of cancels that began after the pad.
                m_canCount = 2;
                pads = 0;
                continue;
            }
            m_canCount = 0;
            if (f == ZHEX)
                return ReadHexHeader(hdr);
            if (f == ZBIN || f == ZBIN32)
                return ReadBinHeader(f == ZBIN32, hdr);
            pads = 0;
            continue;
        }
        // The pads were not the start of a header but stars in ordinary text, so they are put back
        // into the message.
        for (int i = 0; i < pads; ++i)
            NoteText(ZPAD);
        pads = 0;
        NoteText(static_cast<BYTE>(c));
    }
}

int ZmodemSession::ReadDecoded(BYTE* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int c = GetDecoded(m_block->nDataTimeoutTicks);
        if (c < 0)
            return c;
        if (c > 0xff)
            return R_ERROR;
        out[i] = static_cast<BYTE>(c);
    }
    return 0;
}

int ZmodemSession::ReadHexHeader(BYTE hdr[4])
{
    // Fourteen hex digits: the type, four position bytes and a 16-bit check. The top bit of each
    // character is masked off first, and digits may be upper or lower case.
    BYTE raw[7];
    for (BYTE& b : raw)
    {
        int v = 0;
        for (int k = 0; k < 2; ++k)
        {
            int c = GetByte(m_block->nDataTimeoutTicks);
            if (c < 0)
                return c;
            c &= 0x7f;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return R_ERROR;
            v = v * 16 + d;
        }
        b = static_cast<BYTE>(v);
    }
    if (!CheckMatches(false, raw, 5, kNoEnd, raw + 5))
        return R_ERROR;
    // Line end after a hex header.
    for (int i = 0; i < 2 && m_inPos < m_in.size(); ++i)
    {
        // Looks only at bytes already buffered, so a line end that is late costs no waiting;
        // ReadHeader then passes over it as text.
        BYTE c = m_in[m_inPos] & 0x7f;
        if (c != '\r' && c != '\n')
            break;
        ++m_inPos;
    }
    std::memcpy(hdr, raw + 1, 4);
    // Packets after a hex header carry a 16-bit check, whatever the header before it used.
    m_rxCrc32 = false;
    return raw[0];
}

int ZmodemSession::ReadBinHeader(bool crc32, BYTE hdr[4])
{
    BYTE raw[9];
    // Seven decoded bytes with a 16-bit check, nine with a 32-bit one, which is the size of raw.
    if (int r = ReadDecoded(raw, 5 + CheckLength(crc32)); r < 0)
        return r;
    if (!CheckMatches(crc32, raw, 5, kNoEnd, raw + 5))
        return R_ERROR;
    std::memcpy(hdr, raw + 1, 4);
    // Changed only after the check has matched, so a damaged header does not alter how later
    // packets are read.
    m_rxCrc32 = crc32;
    return raw[0];
}

// Reads one data packet; returns its end character or a reader error.
int ZmodemSession::ReadPacket(std::vector<BYTE>& data)
{
    data.clear();
    for (;;)
    {
        int c = GetDecoded(m_block->nDataTimeoutTicks);
        if (c < 0)
            return c;
        if (c > 0xff)
        {
            BYTE end = static_cast<BYTE>(c & 0xff);
            BYTE check[4];
            if (int r = ReadDecoded(check, CheckLength(m_rxCrc32)); r < 0)
                return r;
            // The end character is part of the check, so a packet whose end was altered on the
            // line is rejected too.
            if (!CheckMatches(m_rxCrc32, data.data(), data.size(), end, check))
                return R_ERROR;
            return end;
        }
        // Bounds the memory used when an end character was lost and the packets run into one
        // another.
        if (data.size() >= kMaxPacket)
            return R_ERROR;
        data.push_back(static_cast<BYTE>(c));
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

void ZmodemSession::PutCheck(std::vector<BYTE>& out, bool crc32, const BYTE* data, size_t len,
                             int end)
{
    BYTE check[4];
    CheckBytes(crc32, CheckValue(crc32, data, len, end), check);
    // The check bytes can take any value, so they are escaped just like data; the reader takes
    // them through ReadDecoded.
    for (size_t i = 0; i < CheckLength(crc32); ++i)
        PutEscaped(out, check[i]);
}

void ZmodemSession::PutEscaped(std::vector<BYTE>& out, BYTE b)
{
    // These bytes would be changed or acted on along the way. A raw ZDLE would start an escape,
    // and GetDecoded drops raw flow control bytes. 0x11 goes out as 18 51, which GetDecoded turns
    // back into 0x11. Any byte that GetDecoded treats specially has to be listed here.
    switch (b)
    {
        case ZDLE:
        case 0x10:
        case 0x90:
        case 0x11:
        case 0x91:
        case 0x13:
        case 0x93:
        case 0x0d:
        case 0x8d:
            out.push_back(ZDLE);
            out.push_back(b ^ 0x40);
            break;
        default:
            out.push_back(b);
    }
}

bool ZmodemSession::Write(const std::vector<BYTE>& out)
{
    return CdrvWriteAll(m_block->nChannel, out.data(), out.size(),
                        std::max(m_block->nDataTimeoutTicks, 1));
}

bool ZmodemSession::SendHexHeader(int type, const BYTE hdr[4])
{
    static const char hex[] = "0123456789abcdef";
    // Hex headers use a 16-bit check whatever m_txCrc32 says. ZRPOS for position 1024 has the
    // digits 0900040000, then four check digits.
    std::vector<BYTE> out = {ZPAD, ZPAD, ZDLE, ZHEX};
    BYTE raw[5] = {static_cast<BYTE>(type), hdr[0], hdr[1], hdr[2], hdr[3]};
    BYTE check[4];
    CheckBytes(false, CheckValue(false, raw, sizeof raw), check);
    for (BYTE b : {raw[0], raw[1], raw[2], raw[3], raw[4], check[0], check[1]})
    {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    out.push_back('\r');
    // A line feed with its top bit set; ReadHexHeader masks that bit before it compares.
    out.push_back(0x8a);
    // 0x11 is XON: it restarts a line that a stray XOFF has stopped. It is left out after ZFIN and
    // ZACK.
    if (type != ZFIN && type != ZACK)
        out.push_back(0x11);
    return Write(out);
}

bool ZmodemSession::SendBinHeader(int type, const BYTE hdr[4])
{
    std::vector<BYTE> out = {ZPAD, ZDLE, m_txCrc32 ? ZBIN32 : ZBIN};
    BYTE raw[5] = {static_cast<BYTE>(type), hdr[0], hdr[1], hdr[2], hdr[3]};
    for (BYTE b : raw)
        PutEscaped(out, b);
    PutCheck(out, m_txCrc32, raw, sizeof raw);
    return Write(out);
}

bool ZmodemSession::SendPacket(const BYTE* data, size_t len, BYTE end)
{
    std::vector<BYTE> out;
    // The worst case is two bytes for each data byte, two for the end, eight for an escaped 32-bit
    // check and one XON, so len * 2 + 11 and no second allocation.
    out.reserve(len * 2 + 16);
    for (size_t i = 0; i < len; ++i)
        PutEscaped(out, data[i]);
    out.push_back(ZDLE);
    out.push_back(end);
    PutCheck(out, m_txCrc32, data, len, end);
    if (end == ZCRCW)
        out.push_back(0x11);
    return Write(out);
}

// Puts the low 32 bits of the position into the header, low byte first: 1024 becomes 00 04 00 00.
bool ZmodemSession::SendPos(int type, long pos, bool hex)
{
    BYTE hdr[4] = {static_cast<BYTE>(pos), static_cast<BYTE>(pos >> 8),
                   static_cast<BYTE>(pos >> 16), static_cast<BYTE>(pos >> 24)};
    return hex ? SendHexHeader(type, hdr) : SendBinHeader(type, hdr);
}

void ZmodemSession::SendCancel()
{
    // Eight cancel characters, more than the five in a row that the readers here ask for, followed
    // by eight backspaces. The result of the write is not used, as the transfer is ending anyway.
    static const BYTE cancel[] = {ZDLE, ZDLE, ZDLE, ZDLE, ZDLE, ZDLE, ZDLE, ZDLE,
                                  8,    8,    8,    8,    8,    8,    8,    8};
    CdrvWriteAll(m_block->nChannel, cancel, sizeof(cancel), kControlWriteTicks);
}

// ---------------------------------------------------------------------------------------------
// Steps

int ZmodemSession::Fail(int error)
{
    // Close has to run before the state changes, because it looks at m_state to decide whether a
    // cancel is due. A peer that cancelled first gets no cancel back. m_result is what later calls
    // of Step return.
    Close(error != CDRVXFER_ERR_CANCELLED);
    m_state = S_FAILED;
    m_result = error;
    return error;
}

// One wait ran out with nothing read. True when the peer should be asked again.
ZmodemSession::HeaderRead ZmodemSession::NextHeader(int waitTicks, BYTE hdr[4])
{
    HeaderRead read;
    const int t = ReadHeader(waitTicks, hdr);
    if (t == R_CANCEL)
    {
        read.stepResult = CDRVXFER_ERR_CANCELLED;
        return read;
    }
    if (t == R_TIMEOUT || t == R_ERROR)
    {
        // A damaged header counts as an error at once; silence only once it has lasted.
        const int s = t == R_ERROR ? (Error() ? 1 : -1) : Silence();
        // Both cases come from too many errors; the code tells the caller whether the last one was
        // damage or silence.
        if (s < 0)
            read.stepResult = t == R_ERROR ? CDRVXFER_ERR_RETRIES : CDRVXFER_ERR_TIMEOUT;
        read.askAgain = s > 0;
        return read;
    }
    // Any intact header ends the silence and marks activity, even one the current state then
    // ignores.
    m_silentTicks = 0;
    m_block->dwFlags |= CDRVXFER_ACTIVITY;
    read.arrived = true;
    read.type = t;
    return read;
}

int ZmodemSession::Silence()
{
    // Adds up waits until they make a full header time-out. With 10 retry ticks and a limit of 90,
    // eight calls return 0 and the ninth counts an error. Returns 1 to ask the peer again and -1
    // to give up.
    m_silentTicks += std::max(m_block->nRetryTicks, 1);
    if (m_silentTicks < std::max(m_block->nHeaderTimeoutTicks, 1))
        return 0;
    m_silentTicks = 0;
    return Error() ? 1 : -1;
}

// Counts an error; false when there were too many in a row.
int ZmodemSession::Error()
{
    ++m_block->nErrorCount;
    ++m_block->nTotalErrors;
    // The tenth error in a row is still accepted and the eleventh ends the transfer.
    return m_block->nErrorCount <= kMaxErrorsInARow;
}

int ZmodemSession::Step()
{
    if (m_state == S_DONE)
        return CDRVXFER_ERR_OK;
    if (m_state == S_FAILED)
        return m_result;
    int r = m_sending ? SendStep() : ReceiveStep();
    // The steps just return an error; the clean-up happens here once. A receive that ends as
    // skipped has already reached S_DONE, so Fail sends no cancel but keeps the code for later
    // calls.
    if (r != CDRVXFER_CONTINUE && r != CDRVXFER_ERR_OK && m_state != S_FAILED)
        return Fail(r);
    return r;
}

bool ZmodemSession::OpenSource()
{
    std::string path = win::NativePath(m_block->szPath);
    m_src = std::fopen(path.c_str(), "rb");
    if (!m_src)
        return false;
    struct stat st
    {
    };
    // Only a regular file has a size to announce, and on Linux fopen also succeeds on a folder. On
    // failure m_src may stay open here; Step's call to Fail closes it.
    if (::fstat(::fileno(m_src), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    m_block->lSendSize = static_cast<long>(st.st_size);
    return true;
}

// Sends ZFILE and its packet: the name, a zero byte, then size, time and mode with the last two in
// octal. A 1024-byte file of mode 0644 gives "1024 <time> 644 0 1 1024". Needs m_src open and is
// called again whenever the receiver seems to have missed it.
bool ZmodemSession::SendFileHeader()
{
    std::string path = m_block->szPath;
    size_t slash = path.find_last_of("\\/");
    // Only the last part of the path is announced, so local folder names stay here.
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st
    {
    };
    ::fstat(::fileno(m_src), &st);
    char info[128];
    int n = std::snprintf(info, sizeof(info), "%ld %lo %o 0 1 %ld", m_block->lSendSize,
                          static_cast<long>(st.st_mtime), static_cast<unsigned>(st.st_mode & 0777),
                          m_block->lSendSize);
    std::vector<BYTE> data(name.begin(), name.end());
    data.push_back(0);
    data.insert(data.end(), info, info + n);
    data.push_back(0);
    BYTE hdr[4] = {0, 0, 0, 1}; // binary file
    return SendBinHeader(ZFILE, hdr) && SendPacket(data.data(), data.size(), ZCRCW);
}

int ZmodemSession::SendStep()
{
    BYTE hdr[4] = {};
    const int wait = std::max(m_block->nRetryTicks, 1);
    switch (m_state)
    {
        case S_START:
        {
            if (!OpenSource())
                return CDRVXFER_ERR_FILE;
            static const BYTE rz[] = {'r', 'z', '\r'};
            // "rz" starts the receiving program when the peer is at a command line. Its result is
            // not checked, because the ZRQINIT that follows reports a port that fails.
            CdrvWriteAll(m_block->nChannel, rz, sizeof(rz), kControlWriteTicks);
            BYTE zero[4] = {};
            if (!SendHexHeader(ZRQINIT, zero))
                return CDRVXFER_ERR_PORT;
            m_state = S_WAIT_RINIT;
            return CDRVXFER_CONTINUE;
        }
        // The four waiting states share one reader. They differ in what is sent again after a
        // silence or a damaged header, and in what each answer means.
        case S_WAIT_RINIT:
        case S_WAIT_RPOS:
        case S_WAIT_EOF_ACK:
        case S_WAIT_FIN:
        {
            const HeaderRead got = NextHeader(wait, hdr);
            if (!got.arrived)
            {
                if (got.askAgain)
                {
                    // Repeats the last thing the receiver should have answered. A failed write is
                    // not checked here; the waits that follow count the errors.
                    BYTE zero[4] = {};
                    if (m_state == S_WAIT_RINIT)
                        SendHexHeader(ZRQINIT, zero);
                    else if (m_state == S_WAIT_RPOS)
                        SendFileHeader();
                    else if (m_state == S_WAIT_EOF_ACK)
                        SendPos(ZEOF, m_block->lSendSize, false);
                    else
                        SendHexHeader(ZFIN, zero);
                }
                return got.stepResult;
            }
            const int t = got.type;
            const long pos = HeaderPosition(hdr);
            switch (t)
            {
                case ZRINIT:
                    // In S_WAIT_RPOS another ZRINIT means the receiver did not get ZFILE, so it is
                    // sent again. After ZEOF the same header says that the file has been accepted.
                    if (m_state == S_WAIT_RINIT || m_state == S_WAIT_RPOS)
                    {
                        m_txCrc32 = (hdr[3] & CANFC32) != 0;
                        if (!SendFileHeader())
                            return CDRVXFER_ERR_PORT;
                        m_state = S_WAIT_RPOS;
                    }
                    else if (m_state == S_WAIT_EOF_ACK)
                    {
                        BYTE zero[4] = {};
                        SendHexHeader(ZFIN, zero);
                        m_state = S_WAIT_FIN;
                    }
                    return CDRVXFER_CONTINUE;
                case ZRPOS:
                    // A position outside the file is ignored rather than sought. One equal to the
                    // size is valid and leads to an empty last packet and ZEOF.
                    if (m_state == S_WAIT_FIN || pos < 0 || pos > m_block->lSendSize)
                        return CDRVXFER_CONTINUE;
                    // The first ZRPOS is the normal start of the data. After ZEOF it means that
                    // data was lost, so it counts as an error.
                    if (m_state != S_WAIT_RPOS && !Error())
                        return CDRVXFER_ERR_RETRIES;
                    m_pos = pos;
                    std::fseek(m_src, m_pos, SEEK_SET);
                    // The data now starts at a new offset, so a new ZDATA header has to announce
                    // it before the next packet.
                    m_needDataHeader = true;
                    m_state = S_SEND_DATA;
                    return CDRVXFER_CONTINUE;
                case ZSKIP:
                    return CDRVXFER_ERR_SKIPPED;
                case ZFIN:
                    if (m_state == S_WAIT_FIN)
                    {
                        static const BYTE oo[] = {'O', 'O'};
                        CdrvWriteAll(m_block->nChannel, oo, sizeof(oo), kControlWriteTicks);
                        m_state = S_DONE;
                        if (m_src)
                            std::fclose(m_src);
                        // Cleared so that Close does not close the file a second time.
                        m_src = nullptr;
                        return CDRVXFER_ERR_OK;
                    }
                    return CDRVXFER_ERR_PROTOCOL;
                case ZABORT:
                case ZCAN:
                case ZFERR:
                    return CDRVXFER_ERR_CANCELLED;
                case ZCHALLENGE:
                    // The challenge is answered by sending its own number back.
                    SendPos(ZACK, pos, true);
                    return CDRVXFER_CONTINUE;
                default:
                    return CDRVXFER_CONTINUE;
            }
        }
        case S_SEND_DATA:
        {
            // The receiver speaks up only to ask for a position again or to stop.
            if (InputWaiting())
            {
                // Zero ticks for the first byte, so stray text on the line does not hold up the
                // data. A ZACK, a damaged header or a time-out matches none of the cases below,
                // and sending simply goes on.
                int t = ReadHeader(0, hdr);
                if (t == R_CANCEL || t == ZABORT || t == ZCAN || t == ZFERR)
                    return CDRVXFER_ERR_CANCELLED;
                if (t == ZSKIP)
                    return CDRVXFER_ERR_SKIPPED;
                if (t == ZRPOS)
                {
                    const long pos = HeaderPosition(hdr);
                    if (!Error())
                        return CDRVXFER_ERR_RETRIES;
                    if (pos >= 0 && pos <= m_block->lSendSize)
                    {
                        m_pos = pos;
                        std::fseek(m_src, m_pos, SEEK_SET);
                        m_needDataHeader = true;
                    }
                }
            }
            if (m_needDataHeader)
            {
                if (!SendPos(ZDATA, m_pos, false))
                    return CDRVXFER_ERR_PORT;
                m_needDataHeader = false;
                m_packetsSinceAck = 0;
            }
            BYTE local[kSendPacket];
            // The caller's buffer is used only if it holds a whole 1024-byte packet; otherwise the
            // one on the stack is.
            BYTE* buf = m_block->pBuffer && m_block->nBufferSize >= static_cast<int>(kSendPacket)
                            ? m_block->pBuffer
                            : local;
            size_t n = std::fread(buf, 1, kSendPacket, m_src);
            if (std::ferror(m_src))
                return CDRVXFER_ERR_FILE;
            // Decided by position, not by a short read. An empty file has n = 0 and 0 >= 0, so it
            // still sends one empty packet ending in ZCRCE, then ZEOF.
            bool last = m_pos + static_cast<long>(n) >= m_block->lSendSize;
            BYTE end = last ? ZCRCE : ZCRCG;
            // With nOption 4, each fourth packet ends in ZCRCQ to ask for a ZACK. The sender does
            // not stop for it. The last packet keeps ZCRCE, because the frame ends there.
            if (!last && m_block->nOption > 0 && ++m_packetsSinceAck >= m_block->nOption)
            {
                end = ZCRCQ;
                m_packetsSinceAck = 0;
            }
            if (!SendPacket(buf, n, end))
                return CDRVXFER_ERR_PORT;
            m_pos += static_cast<long>(n);
            m_block->lBytesDone = m_pos;
            m_block->dwFlags |= CDRVXFER_ACTIVITY;
            if (last)
            {
                // Carries the file's size, which the receiver compares with what it has written.
                if (!SendPos(ZEOF, m_block->lSendSize, false))
                    return CDRVXFER_ERR_PORT;
                m_state = S_WAIT_EOF_ACK;
            }
            return CDRVXFER_CONTINUE;
        }
        default:
            return CDRVXFER_ERR_PROTOCOL;
    }
}

// Builds the target of the announced file and opens a partial file beside it.
int ZmodemSession::StartFile(const std::vector<BYTE>& info)
{
    // The announcement is the name, a zero byte and a text beginning with the size. Without the
    // zero byte, the whole packet is taken as the name and the size stays 0.
    auto nul = std::find(info.begin(), info.end(), 0);
    std::string name(info.begin(), nul);
    long size = 0;
    if (nul != info.end())
    {
        std::string rest(nul + 1, info.end());
        rest = rest.substr(0, rest.find('\0'));
        // Only the leading number is used: "1024 14 644" gives 1024. The size is reported to the
        // caller and is not compared with the bytes that arrive.
        size = std::strtol(rest.c_str(), nullptr, 10);
        if (size < 0)
            size = 0;
    }
    // The sender's name must stay a plain name in our folder.
    if (!win::IsSafeName(name.c_str()))
        return CDRVXFER_ERR_BADNAME;
    std::snprintf(m_block->szAnnouncedName, sizeof(m_block->szAnnouncedName), "%s", name.c_str());
    m_block->lAnnouncedSize = size;

    std::string target = m_block->szPath;
    size_t slash = target.find_last_of("\\/");
    std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
    // "dir\*.*" and "dir\" both mean the folder, and the announced name is added. With "dir\a.bin"
    // the file goes exactly there, and the announced name is only reported.
    if (last.find_first_of("*?") != std::string::npos || last.empty())
    {
        std::string folder =
            slash == std::string::npos ? std::string(".") : target.substr(0, slash);
        m_final = win::NativePath(folder + "\\" + name);
    }
    else
        m_final = win::NativePath(target);
    if (m_final.empty())
        return CDRVXFER_ERR_FILE;
    // An existing file is refused only with KEEP set and REPLACE not set; with both flags, REPLACE
    // wins.
    if ((m_block->dwFlags & CDRVXFER_RX_KEEP) && !(m_block->dwFlags & CDRVXFER_RX_REPLACE) &&
        ::access(m_final.c_str(), F_OK) == 0)
        return CDRVXFER_ERR_SKIPPED;
    const size_t folderEnd = m_final.find_last_of('/');
    win::MakeFolders(folderEnd == 0 ? std::string("/") : m_final.substr(0, folderEnd));
    if (!m_dst.Open(m_final))
        return CDRVXFER_ERR_FILE;
    // Set only once the partial file is open, so after a refused or failed start the data frames
    // that follow are ignored.
    m_received = 0;
    m_inFile = true;
    return CDRVXFER_CONTINUE;
}

// The whole file arrived: it takes its name.
bool ZmodemSession::FinishFile()
{
    // Cleared before the commit, so a file that could not take its name is no longer treated as
    // being received.
    m_inFile = false;
    if (!m_dst.Commit())
        return false;
    // Each finished file overwrites this, so after several files it names the last one.
    std::snprintf(m_block->szResultPath, sizeof(m_block->szResultPath), "%s", m_final.c_str());
    return true;
}

void ZmodemSession::DropPartial()
{
    // Close calls this whatever has happened, so Abandon also runs when no file was opened or the
    // last one was already committed.
    m_dst.Abandon();
    m_inFile = false;
}

int ZmodemSession::ReceiveStep()
{
    BYTE hdr[4] = {};
    const int wait = std::max(m_block->nRetryTicks, 1);
    BYTE rinit[4] = {0, 0, 0, CANFDX | CANOVIO | CANFC32};
    switch (m_state)
    {
        case S_START:
            // The receiver announces itself without waiting for ZRQINIT, so either side may start
            // first.
            if (!SendHexHeader(ZRINIT, rinit))
                return CDRVXFER_ERR_PORT;
            m_state = S_HEADER;
            return CDRVXFER_CONTINUE;
        case S_HEADER:
        {
            const HeaderRead got = NextHeader(wait, hdr);
            if (!got.arrived)
            {
                if (got.askAgain)
                {
                    // In the middle of a file the repeated question is the position wanted next;
                    // otherwise it is the invitation to send a file.
                    if (m_inFile)
                        SendPos(ZRPOS, m_received, true);
                    else
                        SendHexHeader(ZRINIT, rinit);
                }
                return got.stepResult;
            }
            const int t = got.type;
            const long pos = HeaderPosition(hdr);
            switch (t)
            {
                case ZRQINIT:
                    // During a file a late ZRQINIT is ignored, since a ZRINIT would tell the
                    // sender that the file was finished.
                    if (!m_inFile)
                        SendHexHeader(ZRINIT, rinit);
                    return CDRVXFER_CONTINUE;
                case ZSINIT:
                {
                    // The attention text is not used, but it has to be read, or its bytes would be
                    // taken for text between frames.
                    std::vector<BYTE> attn;
                    int e = ReadPacket(attn);
                    if (e == R_CANCEL)
                        return CDRVXFER_ERR_CANCELLED;
                    if (e < 0)
                    {
                        SendPos(ZNAK, 0, true);
                        return Error() ? CDRVXFER_CONTINUE : CDRVXFER_ERR_RETRIES;
                    }
                    SendPos(ZACK, 1, true);
                    return CDRVXFER_CONTINUE;
                }
                case ZFILE:
                {
                    std::vector<BYTE> info;
                    int e = ReadPacket(info);
                    if (e == R_CANCEL)
                        return CDRVXFER_ERR_CANCELLED;
                    if (e < 0)
                    {
                        SendHexHeader(ZRINIT, rinit);
                        return Error() ? CDRVXFER_CONTINUE : CDRVXFER_ERR_RETRIES;
                    }
                    // The same or another file is being announced while one is open, as after a
                    // lost ZRPOS. The partial file is dropped and the new one starts from 0.
                    if (m_inFile)
                        DropPartial();
                    int r = StartFile(info);
                    if (r == CDRVXFER_ERR_SKIPPED)
                    {
                        // Refusing one file does not end the session; the sender may go on with
                        // another or finish with ZFIN.
                        m_skipped = true;
                        BYTE zero[4] = {};
                        SendHexHeader(ZSKIP, zero);
                        return CDRVXFER_CONTINUE;
                    }
                    if (r != CDRVXFER_CONTINUE)
                        return r;
                    SendPos(ZRPOS, 0, true);
                    return CDRVXFER_CONTINUE;
                }
                case ZDATA:
                    if (!m_inFile)
                        return CDRVXFER_CONTINUE;
                    // Data must join on without a gap or an overlap. With 2048 bytes written, a
                    // ZDATA for 4096 is turned down and 2048 is asked for.
                    if (pos != m_received)
                    {
                        SendPos(ZRPOS, m_received, true);
                        return Error() ? CDRVXFER_CONTINUE : CDRVXFER_ERR_RETRIES;
                    }
                    m_state = S_DATA;
                    return CDRVXFER_CONTINUE;
                case ZEOF:
                    // A ZEOF for another position does not match what has been written, so it is
                    // passed over and the file stays open.
                    if (!m_inFile || pos != m_received)
                        return CDRVXFER_CONTINUE;
                    if (!FinishFile())
                        return CDRVXFER_ERR_FILE;
                    // ZRINIT both confirms the finished file and invites the next one, so a sender
                    // can deliver several before ZFIN.
                    SendHexHeader(ZRINIT, rinit);
                    return CDRVXFER_CONTINUE;
                case ZFIN:
                {
                    BYTE zero[4] = {};
                    SendHexHeader(ZFIN, zero);
                    // The sender's "OO" ends its part; waiting for it keeps it off the line
                    // and what follows from us away from the sender.
                    for (int i = 0; i < 2; ++i)
                        if (GetByte(wait) != 'O')
                            break;
                    // The sender finished while a file was still open. The error leads through
                    // Fail to Close, which removes the partial file.
                    if (m_inFile)
                        return CDRVXFER_ERR_FILE;
                    m_state = S_DONE;
                    // Also reported as skipped when the sender finished without delivering any
                    // file, because no result path was set.
                    return m_skipped || m_block->szResultPath[0] == 0 ? CDRVXFER_ERR_SKIPPED
                                                                      : CDRVXFER_ERR_OK;
                }
                case ZCAN:
                case ZABORT:
                    return CDRVXFER_ERR_CANCELLED;
                case ZFREECNT:
                    SendPos(ZACK, 0, true);
                    return CDRVXFER_CONTINUE;
                case ZCOMMAND:
                    // Commands from the peer are never run.
                    SendPos(ZCOMPL, 1, true);
                    return CDRVXFER_CONTINUE;
                default:
                    return CDRVXFER_CONTINUE;
            }
        }
        case S_DATA:
        {
            std::vector<BYTE> data;
            int e = ReadPacket(data);
            if (e == R_CANCEL)
                return CDRVXFER_ERR_CANCELLED;
            if (e < 0)
            {
                // Goes back to looking for a header. What is left of the broken frame is passed
                // over as text until the sender starts again at the position asked for.
                m_state = S_HEADER;
                SendPos(ZRPOS, m_received, true);
                return Error() ? CDRVXFER_CONTINUE : CDRVXFER_ERR_RETRIES;
            }
            if (!data.empty() && !m_dst.Write(data.data(), data.size()))
                return CDRVXFER_ERR_FILE;
            // Counted after the write, so m_received matches what the file holds. Three packets of
            // 1024 bytes leave it at 3072, the position the ZEOF must then carry.
            m_received += static_cast<long>(data.size());
            m_block->lBytesDone = m_received;
            // One intact packet ends a run of errors, so scattered damage over a long file does
            // not add up to a failure.
            m_block->nErrorCount = 0;
            m_block->dwFlags |= CDRVXFER_ACTIVITY;
            if (e == ZCRCQ || e == ZCRCW)
                SendPos(ZACK, m_received, true);
            if (e == ZCRCE || e == ZCRCW)
                m_state = S_HEADER;
            return CDRVXFER_CONTINUE;
        }
        default:
            return CDRVXFER_ERR_PROTOCOL;
    }
}

void ZmodemSession::Close(bool cancelPeer)
{
    // Worked out before the state changes below. In S_START nothing has been sent to the peer yet,
    // so there is nothing to cancel. A second call finds a final state and a null m_src and sends
    // nothing.
    bool running = m_state != S_DONE && m_state != S_FAILED && m_state != S_START;
    if (cancelPeer && running && m_block && m_block->nChannel >= 0)
        SendCancel();
    // S_DONE is kept, so closing after a good transfer does not turn it into a failure.
    if (m_state != S_DONE)
        m_state = S_FAILED;
    DropPartial();
    if (m_src)
        std::fclose(m_src);
    m_src = nullptr;
}

namespace
{

int Run(int protocol, CDRVXFERBLOCK* block, bool sending)
{
    if (!block || protocol != CDRVXFER_ZMODEM)
        return CDRVXFER_ERR_PROTOCOL;
    // Checked on each step, so a port closed between two calls ends the pass before the session is
    // touched.
    if (CdrvQueryPort(block->nChannel) < 0)
        return CDRVXFER_ERR_PORT;
    // The first call creates the session and fixes its direction, and later calls continue it
    // whatever they ask for. CdrvXferEnd therefore has to come between two transfers with the same
    // block. nErrorCount, nTotalErrors and szMessage are not cleared here and carry over unless
    // the caller resets them.
    if (!block->pSession)
    {
        block->szResultPath[0] = 0;
        block->lBytesDone = 0;
        block->lAnnouncedSize = 0;
        block->szAnnouncedName[0] = 0;
        if (sending)
            block->lSendSize = 0;
        block->pSession = new ZmodemSession(block, sending);
    }
    return block->pSession->Step();
}

} // namespace

int CdrvXferSend(int protocol, CDRVXFERBLOCK* block)
{
    return Run(protocol, block, true);
}

int CdrvXferReceive(int protocol, CDRVXFERBLOCK* block)
{
    return Run(protocol, block, false);
}

int CdrvXferEnd(CDRVXFERBLOCK* block)
{
    if (!block)
        return CDRVXFER_ERR_PROTOCOL;
    // The destructor does the cancelling and the clean-up. Deleting null does nothing, so ending a
    // transfer that never started, or ending it twice, has no effect.
    delete block->pSession;
    block->pSession = nullptr;
    return CDRVXFER_ERR_OK;
}

} // namespace cdrv
