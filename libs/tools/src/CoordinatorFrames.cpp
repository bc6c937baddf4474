/*
 * Works out which decoder serves a channel and how many frames that channel is granted. The
 * assignment is not stored: it is recomputed from the enable flags and masks at each query, so
 * changing those can move channels between decoders while their old grants stay in place. Initiate
 * must succeed first, since the setters refuse indexes beyond its sizes. Grants then come channel
 * by channel from Coordinate, where earlier calls leave less for later ones, or for the whole
 * board at once from BalanceFrames.
 */
#include "tools/CoordinatorFrames.h"

#include <algorithm>

bool CCoordinatorFrames::Initiate(long nDecoders, long nChannels)
{
    m_bInitiated = false;
    m_decoders.clear();
    m_channels.clear();
    // The old board is already gone here, so refused counts leave an empty, uninitiated one.
    if (nDecoders < 0 || nChannels < 0 || nChannels > MAX_CHANNELS)
        return false;
    m_decoders.resize(size_t(nDecoders));
    m_channels.resize(size_t(nChannels));
    m_bInitiated = true;
    return true;
}

bool CCoordinatorFrames::IsDecoder(long nDecoder) const
{
    return nDecoder >= 0 && nDecoder < long(m_decoders.size());
}

bool CCoordinatorFrames::IsChannel(long nChannel) const
{
    return nChannel >= 0 && nChannel < long(m_channels.size());
}

bool CCoordinatorFrames::EnableDecoder(long nDecoder, bool bEnable)
{
    if (!IsDecoder(nDecoder))
        return false;
    m_decoders[size_t(nDecoder)].bEnabled = bEnable;
    return true;
}

bool CCoordinatorFrames::EnableChannel(long nChannel, bool bEnable)
{
    if (!IsChannel(nChannel))
        return false;
    m_channels[size_t(nChannel)].bEnabled = bEnable;
    return true;
}

bool CCoordinatorFrames::SetFrameMaxDecoder(long nDecoder, long nFrames)
{
    if (!IsDecoder(nDecoder))
        return false;
    m_decoders[size_t(nDecoder)].nMaxFrames = std::max(0L, nFrames);
    return true;
}

bool CCoordinatorFrames::SetFrameMaxChannel(long nChannel, long nFrames)
{
    if (!IsChannel(nChannel))
        return false;
    m_channels[size_t(nChannel)].nMaxFrames = std::max(0L, nFrames);
    return true;
}

bool CCoordinatorFrames::SetVideoMaskedDecoder(long nDecoder, unsigned long dwMask)
{
    if (!IsDecoder(nDecoder))
        return false;
    // Keeps 32 bits where unsigned long is wider.
    m_decoders[size_t(nDecoder)].dwMask = dwMask & 0xFFFFFFFFul;
    return true;
}

bool CCoordinatorFrames::SetFrameChannelCaptureToMax(long nChannel, bool bToMax)
{
    if (!IsChannel(nChannel))
        return false;
    m_channels[size_t(nChannel)].bCaptureToMax = bToMax;
    return true;
}

long CCoordinatorFrames::GetDecoderAssociatedChannel(long nChannel) const
{
    if (!m_bInitiated || !IsChannel(nChannel) || !m_channels[size_t(nChannel)].bEnabled)
        return -1;
    std::vector<long> candidates;
    for (long d = 0; d < long(m_decoders.size()); ++d)
        if (m_decoders[size_t(d)].bEnabled && (m_decoders[size_t(d)].dwMask >> nChannel & 1u))
            candidates.push_back(d);
    if (candidates.empty())
        return -1;
    // The enabled channels of the first candidate's mask are dealt out over the candidates.
    const unsigned long mask = m_decoders[size_t(candidates.front())].dwMask;
    // The rank is the number of enabled channels below this one in the mask. With decoders 0 and 1
    // both holding mask 0x0F and channels 0-3 enabled, channel 2 has rank 2 and gets decoder 0;
    // disabling channel 0 makes its rank 1 and moves it to decoder 1.
    long rank = 0;
    for (long c = 0; c < nChannel; ++c)
        if (m_channels[size_t(c)].bEnabled && (mask >> c & 1u))
            ++rank;
    return candidates[size_t(rank % long(candidates.size()))];
}

long CCoordinatorFrames::ChannelLimit(long nChannel, long nDecoder) const
{
    return std::min(m_channels[size_t(nChannel)].nMaxFrames,
                    m_decoders[size_t(nDecoder)].nMaxFrames);
}

long CCoordinatorFrames::UsedByOthers(long nDecoder, long nChannel) const
{
    long used = 0;
    for (long c = 0; c < long(m_channels.size()); ++c)
        if (c != nChannel && !m_channels[size_t(c)].bCaptureToMax &&
            GetDecoderAssociatedChannel(c) == nDecoder)
            used += m_channels[size_t(c)].nGranted;
    return used;
}

bool CCoordinatorFrames::Coordinate(long nChannel, long nFrames)
{
    const long decoder = GetDecoderAssociatedChannel(nChannel);
    if (decoder < 0)
        return false;
    // The setters store no negative maximum, so the upper bound is never below 0, as clamp
    // requires.
    long granted = std::clamp(nFrames, 0L, ChannelLimit(nChannel, decoder));
    if (!m_channels[size_t(nChannel)].bCaptureToMax)
    {
        // With a decoder maximum of 30 and 20 granted to others, a request for 15 gets 10. The
        // difference turns negative when the maximum was lowered after the grants, hence the floor
        // of 0 below.
        const long left = m_decoders[size_t(decoder)].nMaxFrames - UsedByOthers(decoder, nChannel);
        granted = std::min(granted, std::max(0L, left));
    }
    m_channels[size_t(nChannel)].nGranted = granted;
    return true;
}

long CCoordinatorFrames::GetFrameChannelRecord(long nChannel) const
{
    if (!IsChannel(nChannel) || GetDecoderAssociatedChannel(nChannel) < 0)
        return 0;
    return m_channels[size_t(nChannel)].nGranted;
}

bool CCoordinatorFrames::BalanceFrames()
{
    if (!m_bInitiated)
        return false;
    // The sharers of each decoder must all be counted before the first share can be computed.
    std::vector<long> sharing(m_decoders.size(), 0);
    std::vector<long> served(m_channels.size(), -1);
    for (long c = 0; c < long(m_channels.size()); ++c)
    {
        served[size_t(c)] = GetDecoderAssociatedChannel(c);
        if (served[size_t(c)] >= 0 && !m_channels[size_t(c)].bCaptureToMax)
            ++sharing[size_t(served[size_t(c)])];
    }
    for (long c = 0; c < long(m_channels.size()); ++c)
    {
        const long decoder = served[size_t(c)];
        if (decoder < 0)
            continue;
        tagCHANNEL& channel = m_channels[size_t(c)];
        // The divisor is at least 1, because this channel was itself counted above. Division
        // rounds down and the remainder is not handed out: 25 frames over 3 channels give 8 each.
        const long share = channel.bCaptureToMax
                               ? ChannelLimit(c, decoder)
                               : m_decoders[size_t(decoder)].nMaxFrames / sharing[size_t(decoder)];
        channel.nGranted = std::min(share, ChannelLimit(c, decoder));
    }
    return true;
}
