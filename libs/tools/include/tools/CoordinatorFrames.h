// CCoordinatorFrames: the frame budget of one capture board. The board's decoders each digitise a
// set of channels (cameras) and share their frames per second among the channels they serve; a
// channel asks for a record frame rate and is granted what its decoder and its own limit allow.
//
// Which decoder serves a channel: among the enabled decoders whose video mask holds the channel,
// the channels of each such mask are dealt out in order, one decoder after the other. A channel
// that captures to its maximum (enough decoders for every channel) has its decoder to itself:
// it shares no frames, within its own and its decoder's maximum. Not thread-safe: one owner thread.
#pragma once

#include <vector>

class CCoordinatorFrames
{
public:
    CCoordinatorFrames() = default;
    virtual ~CCoordinatorFrames() = default;

    // Sizes the board: decoders and channels (both at least 0); everything disabled, no limits,
    // nothing granted. TRUE when both counts are usable.
    virtual bool Initiate(long nDecoders, long nChannels);
    bool IsInitiated() const { return m_bInitiated; }
    long GetCountDecoders() const { return long(m_decoders.size()); }

    // Out-of-range decoders and channels are ignored (FALSE).
    bool EnableDecoder(long nDecoder, bool bEnable);
    bool EnableChannel(long nChannel, bool bEnable);
    bool SetFrameMaxDecoder(long nDecoder, long nFrames);
    bool SetFrameMaxChannel(long nChannel, long nFrames);
    // Bit c: the decoder may digitise channel c (channels 0-31).
    bool SetVideoMaskedDecoder(long nDecoder, unsigned long dwMask);
    bool SetFrameChannelCaptureToMax(long nChannel, bool bToMax);

    // Grants the channel at most `nFrames` (0 allowed) within its limits and what the other
    // channels of its decoder leave; FALSE when no decoder of this board serves it.
    bool Coordinate(long nChannel, long nFrames);
    // The decoder serving the channel, or -1 when this board does not serve it.
    long GetDecoderAssociatedChannel(long nChannel) const;
    // The rate granted to the channel (0 before any grant or when not served).
    long GetFrameChannelRecord(long nChannel) const;
    // Spreads every decoder's budget evenly over the channels it serves, each within its own
    // maximum.
    bool BalanceFrames();

    static constexpr int MAX_CHANNELS = 32;

private:
    struct tagDECODER
    {
        bool bEnabled = false;
        long nMaxFrames = 0;
        unsigned long dwMask = 0;
    };
    struct tagCHANNEL
    {
        bool bEnabled = false;
        bool bCaptureToMax = false;
        long nMaxFrames = 0;
        long nGranted = 0;
    };
    bool IsDecoder(long nDecoder) const;
    bool IsChannel(long nChannel) const;
    // What the channel may have at most: its own maximum and its decoder's.
    long ChannelLimit(long nChannel, long nDecoder) const;
    // Granted to the decoder's other channels.
    long UsedByOthers(long nDecoder, long nChannel) const;

    bool m_bInitiated = false;
    std::vector<tagDECODER> m_decoders;
    std::vector<tagCHANNEL> m_channels;
};
