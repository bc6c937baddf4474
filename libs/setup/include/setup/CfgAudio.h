// CCFGAudio: the site's audio setup record (setup type 31, tagAUDIOSETUP) as the audio page reads
// and writes it: the capture card kind, the audio recording switch and the cameras whose audio is
// recorded or sent live. The 48 bytes it holds are what goes to the site. One thread uses an
// object at a time.
#pragma once

#include "setup/SetupRecords.h"

class CCFGAudio
{
public:
    // Capture card kinds of byte 12.
    enum
    {
        CARD_SINGLE_CHANNEL = 1,
        CARD_EIGHT_CHANNELS = 11,
        CARD_FOUR_PER_BOARD = 21,    // capture boards of type code 0x2002
        CARD_FOUR_PER_BOARD_EX = 31, // capture boards of type code 0x2003
    };

    CCFGAudio() = default;
    explicit CCFGAudio(const tagAUDIOSETUP& record) : m_record(record) {}

    // Takes a record's bytes; FALSE, keeping the record, when they are not exactly its size.
    BOOL Parse(const void* pData, size_t nSize);

    BYTE GetCardKind() const { return m_record.byCardKind; }
    BOOL IsAudioSave() const { return m_record.byAudioSave != 0; }
    void SetAudioSave(BOOL bSave) { m_record.byAudioSave = bSave ? 1 : 0; }
    // Bit n - 1: camera n.
    DWORD GetMaskAudioSave() const { return m_record.dwSaveMask; }
    DWORD GetMaskAudioLive() const { return m_record.dwLiveMask; }
    void SetMaskAudioSave(const DWORD& dwMask) { m_record.dwSaveMask = dwMask; }
    void SetMaskAudioLive(const DWORD& dwMask) { m_record.dwLiveMask = dwMask; }

    tagAUDIOSETUP& GetRecord() { return m_record; }
    const tagAUDIOSETUP& GetRecord() const { return m_record; }

private:
    tagAUDIOSETUP m_record{};
};
