/*
 * Keeps the site's recording, defaults and per-camera records while a setup page edits picture
 * sizes, qualities and frame rates, and sends them back. Load comes first: it also reads the board
 * capability that decides whether frame coordinators are used. On a site without a per-camera
 * record, the camera rows are filled from the defaults, and Send turns edited rows into defaults
 * again. CreateCoordinators and then ConfigureCoordinators prepare one coordinator per board;
 * wanted frames go in through CoordinateCamera, and StoreGrantedFrames copies what was granted
 * into the recording record. The page shows ROWS cameras at a time, so many methods treat the
 * shown half and the other half separately.
 */
#include "remotesetup/RecordingSetupModel.h"

#include "afx/CriticalSection.h"
#include "afx/SingleLock.h"
#include "devicesetup/SetupSite.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// One Send of a recording page at a time in the whole program: two pages would otherwise
// interleave their three stores to the site. Made on first use, gone at exit.
CCriticalSection& SendLock()
{
    static CCriticalSection lock;
    return lock;
}

constexpr uint32_t kBoardSingle = 1;
constexpr uint32_t kBoardQuad = 2;
constexpr uint32_t kBoardOctal = 3;
constexpr uint32_t kBoardSingle2 = 4;
constexpr uint32_t kBoardQuad2 = 5;
// The list positions of an unknown width and of the largest picture.
constexpr int kMiddleIndex = 1;
// Widths of the small, middle and large pictures' ranges.
constexpr int kSmallMaxWidth = 288;
constexpr int kMiddleMaxWidth = 576;
constexpr int kLargeMaxWidth = 1152;
// Decoders of a 0x2003 board that serve a group of four cameras each.
constexpr int kCamerasPerDecoder2003 = 4;

BOOL Bit(uint32_t mask, int bit)
{
    // The range test comes first because a shift by 32 or more is undefined, and callers pass
    // running camera numbers that can get there.
    return bit >= 0 && bit < 32 && (mask >> bit & 1u);
}
} // namespace

// The clamped count lets the loops up to m_nCameras index the records' camera arrays without a
// further check.
CRecordingSetupModel::CRecordingSetupModel(CSetupSite* pSite, int nCameras, DWORD dwPresent)
    : m_pSite(pSite), m_nCameras(std::clamp(nCameras, 0, MAX_CAMERAS)), m_dwPresent(dwPresent)
{
}

BOOL CRecordingSetupModel::Load()
{
    if (!m_pSite)
        return FALSE;
    m_recording.Load(*m_pSite);
    m_defaults.Load(*m_pSite);
    m_bPerCamera = m_pSite->IsSiteVersionAtLeast(PER_CAMERA_VERSION);
    m_bCoordinator = FALSE;
    // Cleared first, so that the boards of an earlier Load do not linger when the capability
    // cannot be read.
    m_capability = tagSITECAPABILITY{};
    if (m_bPerCamera)
    {
        m_cameras.Load(*m_pSite);
        // Only a site with per-camera records whose capability was read gets coordinators; for
        // others CreateCoordinators and StoreGrantedFrames do nothing.
        m_bCoordinator = m_pSite->LoadCapability(reinterpret_cast<BYTE*>(&m_capability));
    }
    else
    {
        // Needs the defaults loaded above.
        FillCamerasFromDefaults();
        // The boards as the session last heard of them (all zero until some page asked).
        m_pSite->GetHeldCapability(reinterpret_cast<BYTE*>(&m_capability));
    }
    // Taken after the rows were filled, so that filling them from the defaults does not count as
    // an edit in AreCameraValuesEdited.
    m_camerasBefore = Cameras();
    return IsEverythingLoaded();
}

void CRecordingSetupModel::FillCamerasFromDefaults()
{
    // A site without a record per camera records every camera by the defaults: the page edits
    // them through the cameras' rows, which start where the defaults stand.
    tagCAMRECSETUP& cameras = Cameras();
    const tagRECDEFAULT& defaults = Defaults();
    const SIZE size = ResolutionCodeToSize(defaults.byResolution, IsPal());
    for (int camera = 0; camera < m_nCameras; ++camera)
    {
        // Worked out from the width, as SetResolutionIndex does, so choosing the size a row
        // already has gives the same byte and is no edit.
        cameras.byResolution[camera] = BYTE(WidthToResolutionCode(size.cx, 0));
        cameras.nWidth[camera] = size.cx;
        cameras.nHeight[camera] = size.cy;
        cameras.byRecordQuality[camera] = defaults.byRecordQuality;
        cameras.byTransferQuality[camera] = defaults.byTransferQuality;
    }
}

BOOL CRecordingSetupModel::IsPresent(int nCamera) const
{
    return nCamera >= 0 && nCamera < m_nCameras && Bit(m_dwPresent, nCamera);
}

int CRecordingSetupModel::GetBoardCount() const
{
    // The count comes from the site; the clamp keeps the loops over boards within the capability's
    // board array.
    return std::clamp(int(m_capability.nBoardCount), 0, SITE_CAPABILITY_MAX_BOARDS);
}

int CRecordingSetupModel::GetDecoderCount() const
{
    return std::clamp(int(m_capability.nDecoderCount), 0, MAX_DECODERS);
}

uint32_t CRecordingSetupModel::GetBoardType(int nBoard) const
{
    return nBoard >= 0 && nBoard < SITE_CAPABILITY_MAX_BOARDS ? m_capability.dwBoardType[nBoard]
                                                              : 0;
}

BOOL CRecordingSetupModel::IsKnownBoard() const
{
    switch (GetBoardType(0))
    {
        case kBoardSingle:
        case kBoardQuad:
        case kBoardOctal:
        case kBoardSingle2:
        case kBoardQuad2:
        case SITE_BOARD_QVC3300:
        case SITE_BOARD_QVC6612A:
            return TRUE;
        default:
            return FALSE;
    }
}

// The list of a first board for which IsFirstBoard2003 holds has no small size, so its positions
// are shifted by one: 0 becomes 1, the middle size, and 1 becomes 2, the large one. A position
// past the list gives the middle size.
int CRecordingSetupModel::ResolutionIndexToCode(int nIndex) const
{
    if (IsFirstBoard2003())
        ++nIndex;
    switch (nIndex)
    {
        case 0:
            return CODE_SMALL;
        case 1:
            return CODE_MIDDLE;
        case 2:
            return CODE_LARGE;
        default:
            return CODE_MIDDLE;
    }
}

// The reverse of ResolutionIndexToCode. -1 means the code is not in the list: an unknown code, or
// the small size with IsFirstBoard2003, where 0 is lowered to -1.
int CRecordingSetupModel::ResolutionCodeToIndex(int nCode) const
{
    int index = nCode == CODE_SMALL ? 0 : nCode == CODE_MIDDLE ? 1 : nCode == CODE_LARGE ? 2 : -1;
    if (IsFirstBoard2003() && index >= 0)
        --index;
    return index;
}

// Sorts a width into a range, not into exact sizes: 192 gives 0, 384 gives 1 and 768 gives 2. A
// width of 0 or above 1152 counts as middle. With IsFirstBoard2003 positions 1 and 2 become 0 and
// 1, and a small width stays at 0, the first entry there is.
int CRecordingSetupModel::WidthToResolutionIndex(int nWidth) const
{
    int index = kMiddleIndex;
    if (nWidth >= 1 && nWidth <= kSmallMaxWidth)
        index = 0;
    else if (nWidth > kSmallMaxWidth && nWidth <= kMiddleMaxWidth)
        index = 1;
    else if (nWidth > kMiddleMaxWidth && nWidth <= kLargeMaxWidth)
        index = 2;
    if (IsFirstBoard2003() && index > 0)
        --index;
    return index;
}

const char* CRecordingSetupModel::ResolutionText(int nCode) const
{
    static const char* const kPal[] = {"384x288", "192x144", "768x576"};
    static const char* const kNtsc[] = {"320x240", "160x120", "640x480"};
    // The tables are indexed by code, and the codes do not run by size: the middle size comes
    // first. A code outside them is shown as middle.
    const int code = nCode >= CODE_MIDDLE && nCode <= CODE_LARGE ? nCode : CODE_MIDDLE;
    return IsPal() ? kPal[code] : kNtsc[code];
}

int CRecordingSetupModel::GetResolutionIndex(int nCamera)
{
    // An older site's cameras start at the defaults (Load fills them in) and keep what the
    // operator chose until Send makes the defaults of it: reading the defaults here would put
    // the rows back and lose the choice at the next Send.
    if (nCamera < 0 || nCamera >= MAX_CAMERAS)
        return -1;
    return WidthToResolutionIndex(Cameras().nWidth[nCamera]);
}

void CRecordingSetupModel::SetResolutionIndex(int nCamera, int nIndex)
{
    // A negative index is a list without a selection; let through, ResolutionIndexToCode would
    // make a real size of it.
    if (nCamera < 0 || nCamera >= MAX_CAMERAS || nIndex < 0)
        return;
    const SIZE size = ResolutionCodeToSize(ResolutionIndexToCode(nIndex), IsPal());
    tagCAMRECSETUP& cameras = Cameras();
    if (cameras.nWidth[nCamera] != size.cx || cameras.nHeight[nCamera] != size.cy)
    {
        cameras.nWidth[nCamera] = size.cx;
        cameras.nHeight[nCamera] = size.cy;
    }
    cameras.byResolution[nCamera] = BYTE(WidthToResolutionCode(size.cx, 0));
}

// Goes from width to list position to code, so a camera is counted under the size its row shows:
// one with an unknown width counts as middle.
int CRecordingSetupModel::CountCamerasAtResolution(int nCode)
{
    int count = 0;
    for (int camera = 0; camera < m_nCameras; ++camera)
        if (IsPresent(camera) && ResolutionIndexToCode(GetResolutionIndex(camera)) == nCode)
            ++count;
    return count;
}

// Warns only before the first present camera goes to the large size, so it has to be asked before
// the choice is stored; once one camera is large it answers FALSE.
BOOL CRecordingSetupModel::NeedsFrameRateWarning(int nCode)
{
    if (!m_bCoordinator || nCode != CODE_LARGE || CountCamerasAtResolution(CODE_LARGE) > 0)
        return FALSE;
    const uint32_t first = GetBoardType(0);
    if (first == SITE_BOARD_QVC6612A)
        return TRUE;
    // These boards call for the warning only when there is more than one of them; a single or
    // unknown type never does.
    const BOOL shared = first == kBoardQuad || first == kBoardOctal || first == kBoardQuad2 ||
                        first == SITE_BOARD_QVC3300;
    return shared && GetBoardCount() > 1;
}

// The values 0, 0, 2, 2, 1 give the counts 2, 1, 2 for 0, 1, 2, and the result is 2. Without any
// values the result is 0.
int CRecordingSetupModel::MostFrequentValue(const BYTE* pValues, int nCount)
{
    std::map<int, int> counts;
    for (int i = 0; i < nCount; ++i)
        ++counts[pValues[i]];
    int best = 0;
    int bestCount = 0;
    for (const auto& [value, count] : counts) // ascending: a tie goes to the larger value
        if (count >= bestCount)
        {
            best = value;
            bestCount = count;
        }
    return best;
}

int CRecordingSetupModel::GetShownResolution(int nCamera) const
{
    return nCamera >= 0 && nCamera < MAX_CAMERAS ? m_anShownResolution[nCamera] : -1;
}

void CRecordingSetupModel::SetShownResolution(int nCamera, int nIndex)
{
    // An absent camera's row shows nothing of its own.
    if (nCamera >= 0 && nCamera < MAX_CAMERAS)
        m_anShownResolution[nCamera] = IsPresent(nCamera) ? nIndex : 0;
}

void CRecordingSetupModel::ResetShownResolutions()
{
    for (int camera = 0; camera < m_nCameras; ++camera)
        m_anShownResolution[camera] = GetResolutionIndex(camera);
}

// Sets the shown position and the stored size together, so the row and the record cannot drift
// apart. An absent camera keeps both.
void CRecordingSetupModel::ChooseResolution(int nCamera, int nIndex)
{
    if (!IsPresent(nCamera) || nIndex < 0)
        return;
    m_anShownResolution[nCamera] = nIndex;
    SetResolutionIndex(nCamera, nIndex);
}

void CRecordingSetupModel::ChooseOtherHalfResolution(int nFirstShown, int nIndex)
{
    // With no more than ROWS cameras there is no other half.
    if (m_nCameras <= ROWS)
        return;
    const int other = OtherHalf(nFirstShown);
    // The range can run past the last camera; ChooseResolution passes over those, as IsPresent is
    // FALSE for them.
    for (int camera = other; camera < other + ROWS; ++camera)
        ChooseResolution(camera, nIndex);
}

void CRecordingSetupModel::ChooseOtherHalfQuality(Kind kind, int nFirstShown, int nIndex)
{
    // A resolution is more than one byte: width and height must change with it, which
    // ChooseOtherHalfResolution sees to.
    if (m_nCameras <= ROWS || nIndex < 0 || kind == KIND_RESOLUTION)
        return;
    BYTE* bytes =
        kind == KIND_RECORD_QUALITY ? Cameras().byRecordQuality : Cameras().byTransferQuality;
    const int other = OtherHalf(nFirstShown);
    for (int camera = other; camera < other + ROWS; ++camera)
        if (IsPresent(camera))
            bytes[camera] = BYTE(nIndex);
}

// Takes the lists' positions into the record; a negative one, no selection, leaves its value
// alone. A stored width of 352 shows as position 1 on an unshifted list: storing 1 again keeps
// 352, while 2 replaces it with the large size.
void CRecordingSetupModel::StoreRowLists(int nCamera, int nResolutionIndex, int nRecordQuality,
                                         int nTransferQuality)
{
    if (!IsPresent(nCamera))
        return;
    tagCAMRECSETUP& cameras = Cameras();
    // A list showing the stored width's position keeps the stored size, whatever it is.
    if (nResolutionIndex >= 0 &&
        nResolutionIndex != WidthToResolutionIndex(cameras.nWidth[nCamera]))
        ChooseResolution(nCamera, nResolutionIndex);
    if (nRecordQuality >= 0)
        cameras.byRecordQuality[nCamera] = BYTE(nRecordQuality);
    if (nTransferQuality >= 0)
        cameras.byTransferQuality[nCamera] = BYTE(nTransferQuality);
}

// TRUE when the present cameras of both halves agree, with their value in *pnValue, or -1 when no
// camera is present. On FALSE it holds the first value met, not -1: 2, 2, 1 stops at the third
// camera and leaves 2. The shown half is read from the page's lists in anShown, the other half
// from the record.
BOOL CRecordingSetupModel::GetCommonSelection(Kind kind, int nFirstShown, const int* anShown,
                                              int* pnValue) const
{
    *pnValue = -1;
    auto agree = [pnValue](int value)
    {
        if (*pnValue == -1)
            *pnValue = value;
        return *pnValue == value;
    };
    for (int row = 0; row < ShownRows(); ++row)
        if (IsPresent(nFirstShown + row) && !agree(anShown[row]))
            return FALSE;
    if (m_nCameras <= ROWS)
        return TRUE;
    const tagCAMRECSETUP& cameras = CamerasData();
    const int other = OtherHalf(nFirstShown);
    for (int camera = other; camera < other + ROWS; ++camera)
    {
        if (!IsPresent(camera))
            continue;
        // The stored resolution is a code and must become a list position before it can be
        // compared with the shown ones; the quality bytes are compared as they are.
        const int value = kind == KIND_RESOLUTION
                              ? ResolutionCodeToIndex(cameras.byResolution[camera])
                          : kind == KIND_RECORD_QUALITY ? cameras.byRecordQuality[camera]
                                                        : cameras.byTransferQuality[camera];
        if (!agree(value))
            return FALSE;
    }
    return TRUE;
}

// Averages the present cameras only: the shown half from anShown, the other half from the records.
int CRecordingSetupModel::GetFrameAverage(BOOL bEmergency, int nFirstShown,
                                          const int* anShown) const
{
    int count = 0;
    int sum = 0;
    for (int row = 0; row < ShownRows(); ++row)
        if (IsPresent(nFirstShown + row))
        {
            sum += anShown[row];
            ++count;
        }
    if (m_nCameras > ROWS)
    {
        const int other = OtherHalf(nFirstShown);
        for (int camera = other; camera < other + ROWS; ++camera)
            if (IsPresent(camera))
            {
                sum += bEmergency ? CamerasData().nEmergencyFrames[camera]
                                  : RecordingData().nRecordFrames[camera];
                ++count;
            }
    }
    const int average = count > 0 ? sum / count : 0;
    // Whole-number division would show 0 for a few frames over many cameras: a sum of 3 over 8
    // cameras gives 0, which is raised to 1. A true 0 stays 0.
    return average == 0 && sum > 0 ? 1 : average;
}

// Unlike GetFrameAverage this divides by all shown rows, absent cameras included, and does not
// raise a small result to 1. The caller must pass a first camera whose rows lie within the record.
int CRecordingSetupModel::GetStoredRowsAverage(int nFirstShown) const
{
    const int rows = ShownRows();
    int sum = 0;
    for (int row = 0; row < rows; ++row)
        sum += RecordingData().nRecordFrames[nFirstShown + row];
    return rows > 0 ? sum / rows : 0;
}

// Returns the rate to show. A present camera never gets 0, which becomes 1; for an absent one
// nothing is stored and the rate comes back as given.
int CRecordingSetupModel::MoveEmergencyFrames(int nCamera, int nFrames)
{
    if (!IsPresent(nCamera))
        return nFrames;
    const int frames = nFrames == 0 ? 1 : nFrames;
    Cameras().nEmergencyFrames[nCamera] = frames;
    return frames;
}

int CRecordingSetupModel::MoveAllEmergencyFrames(int nFirstShown, int nFrames)
{
    const int frames = nFrames == 0 ? 1 : nFrames;
    tagCAMRECSETUP& cameras = Cameras();
    for (int row = 0; row < ShownRows(); ++row)
    {
        const int camera = nFirstShown + row;
        cameras.nEmergencyFrames[camera] = IsPresent(camera) ? frames : 0;
    }
    // The other half's rates follow whatever is fitted there.
    const int other = OtherHalf(nFirstShown);
    // Presence is not asked here, so a place without a camera may hold a rate;
    // GetShownEmergencyFrames and GetFrameAverage leave such places out.
    for (int camera = other; camera < other + ROWS; ++camera)
        cameras.nEmergencyFrames[camera] = frames;
    return frames;
}

// Asks for the same rate for each present camera, then stores what the coordinators granted. The
// return value is the rate asked for, at least 1, which can differ from the stored ones.
int CRecordingSetupModel::MoveAllRecordFrames(int nFrames)
{
    const int frames = nFrames == 0 ? 1 : nFrames;
    for (int camera = 0; camera < m_nCameras; ++camera)
        if (IsPresent(camera))
            CoordinateCamera(camera, frames);
    StoreGrantedFrames();
    return frames;
}

// One camera wider than WIDE_PICTURE is enough, present or not, and ConfigureCoordinators then
// uses the wide limits for the whole site.
BOOL CRecordingSetupModel::IsWide() const
{
    const tagCAMRECSETUP& cameras = CamerasData();
    for (int camera = 0; camera < m_nCameras; ++camera)
        if (cameras.nWidth[camera] > WIDE_PICTURE)
            return TRUE;
    return FALSE;
}

// Builds the coordinators once; later calls keep the existing ones with their state. They have no
// masks or limits until ConfigureCoordinators has run.
BOOL CRecordingSetupModel::CreateCoordinators()
{
    const int decoders = GetDecoderCount();
    if (!m_bCoordinator || decoders <= 0)
        return FALSE;
    if (m_coordinators.empty())
    {
        const int boards = GetBoardCount();
        for (int board = 0; board < boards; ++board)
        {
            auto coordinator = std::make_unique<CCoordinatorFrames>();
            // The decoder count is the site's total, so two boards with 8 decoders get 4 each.
            // Every board is told of all cameras; the channel masks later pick out its own.
            coordinator->Initiate(boards > 1 ? decoders / 2 : decoders, m_nCameras);
            m_coordinators.push_back(std::move(coordinator));
        }
    }
    return TRUE;
}

void CRecordingSetupModel::ConfigureBoard(int nBoard, uint32_t dwChannels, uint32_t dwDecoders,
                                          int nChannelMax, int nDecoderMax, int* pnCamera)
{
    CCoordinatorFrames& board = *m_coordinators[size_t(nBoard)];
    const uint32_t type = GetBoardType(nBoard);
    const int decoders = int(board.GetCountDecoders());
    const auto& cameras = *reinterpret_cast<const tagCAMRECSETUP*>(m_cameras.GetData());
    // Only mask bits of decoders the board really has are counted: 0xFF on a board with 4 decoders
    // counts 4.
    int enabledDecoders = 0;
    for (int d = 0; d < decoders; ++d)
        enabledDecoders += Bit(dwDecoders, d) ? 1 : 0;
    int enabledChannels = 0;
    for (int c = 0; c < m_nCameras; ++c)
        enabledChannels += Bit(dwChannels, c) ? 1 : 0;
    // TRUE when no camera has to share a decoder: 4 enabled decoders and 3 cameras give true, 5
    // cameras give false. A SITE_BOARD_QVC6612A never gets it, as its decoders are tied to groups
    // of four.
    const bool toMax = enabledDecoders >= enabledChannels && type != SITE_BOARD_QVC6612A;
    for (int c = 0; c < m_nCameras; ++c)
        board.SetFrameChannelCaptureToMax(c, toMax);
    for (int d = 0; d < decoders; ++d)
    {
        if (type == kBoardOctal)
        {
            // One camera per decoder, the count running on across the boards.
            const int q = *pnCamera;
            const bool wide = q >= 0 && q < MAX_CAMERAS && cameras.nWidth[q] > WIDE_PICTURE;
            // Only a wide picture on a site with several boards lowers this decoder's limit, to a
            // third rounded down: 25 becomes 8.
            board.SetFrameMaxDecoder(d,
                                     wide && GetBoardCount() > 1 ? nDecoderMax / 3 : nDecoderMax);
            // When board 0 has used cameras 0 to 7, decoder 0 of board 1 gets camera 8, mask
            // 0x100, which lies in that board's 0xFF00. Bit is FALSE beyond camera 31, so the
            // shift is not made there.
            board.SetVideoMaskedDecoder(d, Bit(dwChannels, q) ? 1ul << q : 0);
            ++*pnCamera;
        }
        else if (type == SITE_BOARD_QVC6612A)
        {
            // Decoder 0 serves the highest group of four of the board's sixteen cameras.
            const int v = kCamerasPerDecoder2003 * nBoard + d;
            // Board 0: decoder 0 has v 0 and shift 12, cameras 12 to 15, and decoder 3 has shift
            // 0, cameras 0 to 3. Board 1: decoder 0 has v 4 and shift 12 + 16 = 28, cameras 28 to
            // 31. From v 8 on the shift is 32 or more, and the mask is 0.
            const int shift = 12 - 4 * (v % 4) + 16 * (v / 4);
            board.SetFrameMaxDecoder(d, nDecoderMax);
            board.SetVideoMaskedDecoder(d, shift < 32 ? dwChannels & (0xFul << shift) : 0);
        }
        else
        {
            board.SetFrameMaxDecoder(d, nDecoderMax);
            board.SetVideoMaskedDecoder(d, dwChannels);
        }
    }
    for (int d = 0; d < decoders; ++d)
        board.EnableDecoder(d, Bit(dwDecoders, d));
}

// Gives each board its cameras, decoders and limits by the type of the first board. The limits
// depend on the picture sizes, so this must run again after a size has changed and before frames
// are balanced.
BOOL CRecordingSetupModel::ConfigureCoordinators()
{
    if (!m_bCoordinator || m_coordinators.empty())
        return FALSE;
    uint32_t present = 0;
    for (int c = 0; c < m_nCameras; ++c)
        if (IsPresent(c))
            present |= 1u << c;
    const int boards = int(m_coordinators.size());
    // Masks start at 0, so with an unknown board type no channel and no decoder is enabled.
    std::vector<uint32_t> channels(size_t(boards), 0);
    std::vector<uint32_t> decoders(size_t(boards), 0);
    const int limit = GetFrameLimit();
    int channelMax = limit;
    int decoderMax = limit;
    const BOOL wide = IsWide();
    switch (GetBoardType(0))
    {
        case kBoardSingle:
        case kBoardSingle2:
            channels[0] = present & 0xFFFF;
            decoders[0] = 0x1;
            break;
        case kBoardQuad:
        case kBoardQuad2:
        case SITE_BOARD_QVC3300:
            channels[0] = present & 0xFFFF;
            decoders[0] = 0xF;
            if (boards > 1)
            {
                // The cameras go to the boards in groups of four: 0 to 3 and 8 to 11 to the first,
                // 4 to 7 and 12 to 15 to the second.
                channels[0] = present & 0x0F0F;
                channels[1] = present & 0xF0F0;
                // With a wide picture only decoders 1 and 2 of each board stay enabled, otherwise
                // all four.
                decoders[0] = decoders[1] = wide ? 0x6 : 0xF;
            }
            break;
        case kBoardOctal:
            channels[0] = present & 0xFF;
            decoders[0] = 0xFF;
            if (boards > 1)
            {
                channels[1] = present & 0xFF00;
                decoders[1] = 0xFF;
            }
            break;
        case SITE_BOARD_QVC6612A:
            if (boards > 1)
                channelMax = wide ? limit / 4 : limit / 2;
            else
                channelMax = wide ? limit / 2 : limit;
            // Each decoder serves four cameras, hence four times the channel limit. With a limit
            // of 24 and two boards a channel gets 12 and a decoder 48; with a wide picture it is 6
            // and 24.
            decoderMax = 4 * channelMax;
            channels[0] = present & 0xFFFF;
            decoders[0] = 0xF;
            if (boards > 1)
            {
                channels[1] = present & 0xFFFF0000u;
                decoders[1] = 0xF;
            }
            break;
        default:
            break;
    }
    // Shared by the calls below, which must go through the boards in ascending order: kBoardOctal
    // hands out cameras by this running count.
    int camera = 0;
    for (int board = 0; board < boards; ++board)
        ConfigureBoard(board, channels[size_t(board)], decoders[size_t(board)], channelMax,
                       decoderMax, &camera);
    // Each board knows every camera, so those of the other board have to be disabled on it
    // explicitly.
    for (int board = 0; board < boards; ++board)
        for (int c = 0; c < m_nCameras; ++c)
        {
            m_coordinators[size_t(board)]->EnableChannel(c, Bit(channels[size_t(board)], c));
            m_coordinators[size_t(board)]->SetFrameMaxChannel(c, channelMax);
        }
    return TRUE;
}

// Does nothing while there are no coordinators, so callers need not ask first.
void CRecordingSetupModel::CoordinateCamera(int nCamera, int nFrames)
{
    for (auto& board : m_coordinators)
        board->Coordinate(nCamera, nFrames);
}

void CRecordingSetupModel::BalanceCoordinators()
{
    for (auto& board : m_coordinators)
        if (board->IsInitiated())
            board->BalanceFrames();
}

// FALSE when no board has a decoder for the camera; *pnFrames is then left untouched, so the
// caller must have its own value ready.
BOOL CRecordingSetupModel::GetGrantedFrames(int nCamera, int* pnFrames) const
{
    BOOL served = FALSE;
    for (const auto& board : m_coordinators)
        if (board->GetDecoderAssociatedChannel(nCamera) >= 0)
        {
            *pnFrames = int(board->GetFrameChannelRecord(nCamera)); // the last board's counts
            served = TRUE;
        }
    return served;
}

// Shows the granted frames, or the stored ones for a camera no board serves, as on a site without
// coordinators.
int CRecordingSetupModel::GetShownFrames(int nCamera)
{
    int frames = 0;
    if (GetGrantedFrames(nCamera, &frames))
        return frames;
    return nCamera >= 0 && nCamera < MAX_CAMERAS ? Recording().nRecordFrames[nCamera] : 0;
}

void CRecordingSetupModel::StoreGrantedFrames()
{
    if (!m_bCoordinator)
        return;
    for (int camera = 0; camera < m_nCameras; ++camera)
    {
        int frames = 0;
        // A camera that no board serves keeps its stored frames instead of dropping to 0.
        if (GetGrantedFrames(camera, &frames))
            Recording().nRecordFrames[camera] = frames;
    }
}

// Only feeds the stored rates of all cameras to the coordinators; the record changes when
// StoreGrantedFrames is called.
void CRecordingSetupModel::CoordinateStoredFrames()
{
    for (int camera = 0; camera < m_nCameras; ++camera)
        CoordinateCamera(camera, Recording().nRecordFrames[camera]);
}

// The way back from FillCamerasFromDefaults. Each of the three values is decided by its own
// majority, so together they may be a mix that no single camera has. Width and height follow from
// the winning code, so the size always fits it.
void CRecordingSetupModel::DeriveDefaults()
{
    const tagCAMRECSETUP& cameras = Cameras();
    tagRECDEFAULT& defaults = Defaults();
    defaults.byResolution = BYTE(MostFrequentValue(cameras.byResolution, m_nCameras));
    defaults.byRecordQuality = BYTE(MostFrequentValue(cameras.byRecordQuality, m_nCameras));
    defaults.byTransferQuality = BYTE(MostFrequentValue(cameras.byTransferQuality, m_nCameras));
    const SIZE size = ResolutionCodeToSize(defaults.byResolution, IsPal());
    defaults.nWidth = size.cx;
    defaults.nHeight = size.cy;
}

// Compares the first m_nCameras bytes of resolution code and both qualities with the last
// snapshot. Emergency frames do not count, since no default is derived from them.
BOOL CRecordingSetupModel::AreCameraValuesEdited()
{
    const tagCAMRECSETUP& cameras = Cameras();
    const auto differ = [this](const BYTE* a, const BYTE* b)
    { return std::memcmp(a, b, size_t(m_nCameras)) != 0; };
    return differ(cameras.byResolution, m_camerasBefore.byResolution) ||
           differ(cameras.byRecordQuality, m_camerasBefore.byRecordQuality) ||
           differ(cameras.byTransferQuality, m_camerasBefore.byTransferQuality);
}

BOOL CRecordingSetupModel::HasEdits() const
{
    // An older site's per-camera record never loads: its rows edit the defaults.
    const auto edited = [](const CSetupRecord& record)
    { return record.IsLoaded() && record.IsChanged(); };
    return edited(m_recording) || edited(m_defaults) || edited(m_cameras);
}

CRecordingSetupModel::tagSENDRESULT CRecordingSetupModel::Send()
{
    tagSENDRESULT result;
    if (!m_pSite)
        return result;
    // Held until the return, so the stores and the audit record of one Send stay together.
    CSingleLock lock(&SendLock(), TRUE);
    // Unedited cameras leave the defaults as the site keeps them, whatever their majority says.
    if ((!m_bPerCamera || IsCamerasLoaded()) && AreCameraValuesEdited())
        DeriveDefaults();
    // The new baseline: a second Send without further choices does not derive the defaults again.
    // It must follow the comparison above, which would otherwise find nothing edited.
    m_camerasBefore = Cameras();
    if (m_bCoordinator)
    {
        // The frames are spread again only for a Send that stores something.
        if (GetDecoderCount() == 1 && HasEdits())
        {
            ConfigureCoordinators();
            BalanceCoordinators();
            StoreGrantedFrames();
        }
        // The recording record is sent only with coordinators, after the granted frames were
        // written into it.
        result.Add(m_recording.Send(*m_pSite));
    }
    result.Add(m_defaults.Send(*m_pSite));
    result.Add(m_cameras.Send(*m_pSite));
    // One audit record covers the three stores, and none is written when nothing was stored.
    if (result.nStored > 0)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}

// Builds the mask that IsPresent reads, bit 0 for camera 0: cameras 0 and 2 switched on give 0x5.
// Any one of CAMERA_ON_BITS is enough.
DWORD CRecordingSetupModel::PresentCameras(const tagHWSETUP& hardware)
{
    DWORD present = 0;
    for (int camera = 0; camera < MAX_CAMERAS; ++camera)
        if (hardware.byCamera[camera] & CSiteContext::CAMERA_ON_BITS)
            present |= 1u << camera;
    return present;
}

BOOL CRecordingSetupModel::IsEverythingLoaded() const
{
    // The per-camera record is required only of sites that have one; otherwise Load could never
    // succeed on an older site.
    return IsRecordingLoaded() && IsDefaultsLoaded() && (!m_bPerCamera || IsCamerasLoaded());
}

// The order must match ResolutionIndexToCode, which reads list positions back into codes. Without
// the small size, position 0 is the middle one in both.
std::vector<int> CRecordingSetupModel::ResolutionListCodes() const
{
    std::vector<int> codes;
    for (int code : {CODE_SMALL, CODE_MIDDLE, CODE_LARGE})
        if (code != CODE_SMALL || !IsFirstBoard2003())
            codes.push_back(code);
    return codes;
}

const char* CRecordingSetupModel::QualityKey(int nQuality)
{
    static const char* const kKeys[QUALITIES] = {"_IDS_QUALITY_BEST", "_IDS_QUALITY_HIGH",
                                                 "_IDS_QUALITY_NORMAL", "_IDS_QUALITY_LOW",
                                                 "_IDS_QUALITY_LOWEST"};
    return nQuality >= 0 && nQuality < QUALITIES ? kKeys[nQuality] : nullptr;
}

int CRecordingSetupModel::GetStoredRecordFrames(int nCamera) const
{
    return nCamera >= 0 && nCamera < MAX_CAMERAS ? RecordingData().nRecordFrames[nCamera] : 0;
}

int CRecordingSetupModel::GetShownEmergencyFrames(int nCamera) const
{
    return IsPresent(nCamera) ? CamerasData().nEmergencyFrames[nCamera] : 0;
}

CRecordingSetupModel::tagROWLISTS CRecordingSetupModel::ShowRowLists(int nCamera)
{
    if (nCamera < 0 || nCamera >= MAX_CAMERAS)
        return {-1, -1, -1};
    // An older site's rows show the defaults through the cameras' values, which start at them
    // and hold the operator's choice until Send makes the defaults of it.
    const int index = GetResolutionIndex(nCamera);
    // For an absent camera this remembers 0, while the position returned below is still that of
    // its stored width.
    SetShownResolution(nCamera, index);
    const tagCAMRECSETUP& cameras = CamerasData();
    return {index, cameras.byRecordQuality[nCamera], cameras.byTransferQuality[nCamera]};
}

BOOL CRecordingSetupModel::HasShownEmergencyFrames(int nFirstShown) const
{
    int sum = 0;
    for (int row = 0; row < ShownRows(); ++row)
        sum += GetShownEmergencyFrames(nFirstShown + row);
    return sum > 0;
}

void CRecordingSetupModel::ChooseShownResolution(int nFirstShown, int nIndex)
{
    for (int row = 0; row < ShownRows(); ++row)
        ChooseResolution(nFirstShown + row, nIndex);
}

// An older site has one size for its cameras, so a choice in one row is taken over by all shown
// rows. The other half is left to ChooseOtherHalfResolution.
void CRecordingSetupModel::ChooseRowResolution(int nFirstShown, int nCamera, int nIndex)
{
    if (m_bPerCamera)
        ChooseResolution(nCamera, nIndex);
    else
        ChooseShownResolution(nFirstShown, nIndex);
}

// Moves only from the opposite end of the scroll bar. FALSE leaves both values as they were, so
// the caller has no new half to show.
BOOL CRecordingSetupModel::SwitchHalf(BOOL bDown, BOOL bUp, int* pnScrollPos, int* pnFirstShown)
{
    if (bDown && *pnScrollPos == SCROLL_TOP)
    {
        *pnFirstShown = ROWS;
        *pnScrollPos = SCROLL_BOTTOM;
        return TRUE;
    }
    if (bUp && *pnScrollPos == SCROLL_BOTTOM)
    {
        *pnFirstShown = 0;
        *pnScrollPos = SCROLL_TOP;
        return TRUE;
    }
    return FALSE;
}

// Feeds only the shown half's stored rates to the coordinators; CoordinateStoredFrames does it for
// all cameras.
void CRecordingSetupModel::CoordinateShownRows(int nFirstShown)
{
    for (int row = 0; row < ShownRows(); ++row)
        CoordinateCamera(nFirstShown + row, GetStoredRecordFrames(nFirstShown + row));
}

void CRecordingSetupModel::MoveRecordFrames(int nCamera, int nFrames)
{
    CoordinateCamera(nCamera, nFrames);
    // Stores the grants of all cameras, not just that of the one moved.
    StoreGrantedFrames();
}

// The order matters: limits and masks first, then the balancing that works within them, and last
// the copy of the result into the record.
void CRecordingSetupModel::RegrantFrames(BOOL bBalance)
{
    ConfigureCoordinators();
    if (bBalance)
        BalanceCoordinators();
    StoreGrantedFrames();
}

// Balances within the limits already configured. FALSE without coordinators, when the stored
// frames stay as they are.
BOOL CRecordingSetupModel::TakeDefaultFrames()
{
    if (!m_bCoordinator)
        return FALSE;
    BalanceCoordinators();
    StoreGrantedFrames();
    return TRUE;
}
