// A station in listen mode serving peers on 127.0.0.1: a raw peer checks the packets byte for
// byte, and a second session plays the peer station.
#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/QFrame2.h"
#include "qdb/RCSiteRemoteSearch2.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/NowScreenController.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "protocol/SiteCommands.h"
#include "win/Registry.h"

#include "RawSiteClient.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const GUID kStation = {0x0A0B0C0D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
const char kDataFolder[] = "C:\\qdb\\NOWSCREEN\\STATION";

// Two ports free at the same moment.
std::pair<int, int> FreePorts()
{
    int s[2];
    int ports[2];
    for (int i = 0; i < 2; ++i)
    {
        s[i] = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s[i], reinterpret_cast<sockaddr*>(&a), &len);
        ports[i] = ntohs(a.sin_port);
    }
    close(s[0]);
    close(s[1]);
    return {ports[0], ports[1]};
}

void StoreSetting(const char* name, const std::string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\PORT\\", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  DWORD(text.size() + 1));
    RegCloseKey(key);
}

void StorePort(const char* name, int port)
{
    StoreSetting(name, std::to_string(port));
}

// A frame record of one camera, its picture bytes all `fill`.
std::vector<BYTE> FrameRecord(DWORD camera, DWORD csec, BYTE fill)
{
    CSIBoxIndex index{};
    index.id = QMakeFrameId(camera, 740000, csec);
    index.keyId = index.id;
    index.dwPicture = 1;
    index.byCodec = QCODEC_H264;
    index.byFrameType = QFRAME_TYPE_KEY;
    std::vector<BYTE> video(40, fill);
    CQFrame2 frame;
    EXPECT_TRUE(frame.Build(index, video.data(), DWORD(video.size()), nullptr, 0));
    BYTE* data = nullptr;
    DWORD length = 0;
    frame.GetBuffer(&data, &length);
    return std::vector<BYTE>(data, data + length);
}

std::string Bytes(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

std::string Int32(int32_t v)
{
    return Bytes(&v, 4);
}

// A peer connected to the listening station: control connection first, then video.
struct Peer
{
    RawSiteClient control;
    RawSiteClient video;
    bool Connect(int controlPort, int videoPort)
    {
        return control.Connect(controlPort) && video.Connect(videoPort);
    }
    // The next packet on the video connection.
    tagPACKET_HEADER Next(std::string& body)
    {
        tagPACKET_HEADER h{};
        body.clear();
        EXPECT_TRUE(video.ReadPacket(h, body));
        return h;
    }
};

// The stored ports and the recorded data live in a station root of the test's own.
class StationRoot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_home.emplace();
        s_root = s_home->root;
    }
    void TearDown() override { s_home.reset(); }
    static inline std::optional<TempHome> s_home;
    static inline std::filesystem::path s_root;
};
const auto* const g_stationRoot = ::testing::AddGlobalTestEnvironment(new StationRoot);

// The protocol's waits, shortened so that requests the station must refuse after its picture
// wait (100 ms) are answered at once.
constexpr double kShortWaits = 0.05;
// Where a picture is to come, the station's run has to be scheduled within the picture wait:
// 40 times the protocol's (4 s, within the raw peer's 5 s for a reply), which a loaded machine
// does not run out of.
constexpr double kGenerousWaits = 40.0;

// The generous waits for the life of the object.
class GenerousWaits
{
public:
    GenerousWaits() { SetProtocolTimeoutScale(kGenerousWaits); }
    ~GenerousWaits() { SetProtocolTimeoutScale(kShortWaits); }
    GenerousWaits(const GenerousWaits&) = delete;
    GenerousWaits& operator=(const GenerousWaits&) = delete;
};

class ListenMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::error_code error;
        std::filesystem::remove_all(StationRoot::s_root / "drives/c/qdb/NOWSCREEN/STATION", error);
        SetProtocolTimeoutScale(kShortWaits);
        std::tie(m_controlPort, m_videoPort) = FreePorts();
        StorePort("Main_Control_Port", m_controlPort);
        StorePort("Main_Video_Port", m_videoPort);
        m_station = std::make_unique<CServiceManager>();
        ASSERT_TRUE(m_station->StartServer(CServiceManager::SERVER_LISTEN, 0, INVALID_SOCKET,
                                           INVALID_SOCKET, "STATION", "", kDataFolder));
        m_controller = m_station->GetNowScreenController();
        ASSERT_NE(m_controller, nullptr);
    }
    void TearDown() override
    {
        m_station->Disconnect();
        m_station.reset();
        SetProtocolTimeoutScale(1.0);
    }

    void ConnectPeer(Peer& peer, int served = 1)
    {
        ASSERT_TRUE(peer.Connect(m_controlPort, m_videoPort));
        ASSERT_TRUE(WaitUntil([&] { return m_station->GetChildCount() == served; }));
    }

    // Stores pictures until the camera's clients are woken; the last one is the one given.
    void StorePictures(int camera, const std::vector<BYTE>& picture, DWORD value)
    {
        auto& buffer = m_controller->GetCameraBuffer(camera);
        for (int i = 0; i < CNowScreenController::WAKE_FILLS; ++i)
            buffer.Store(0, picture.data(), int(picture.size()), value);
    }

    int m_controlPort = 0;
    int m_videoPort = 0;
    // Stores pictures until something arrives on the peer's video connection: the controller
    // empties the buffers of cameras above its mask until its run has seen a new one.
    void StoreUntilSent(Peer& peer, int camera, const std::vector<BYTE>& picture, DWORD value)
    {
        for (int i = 0; i < 100; ++i)
        {
            StorePictures(camera, picture, value);
            pollfd p{peer.video.fd, POLLIN, 0};
            if (poll(&p, 1, 50) == 1)
                return;
        }
        ADD_FAILURE() << "no frame of camera " << camera;
    }

    std::unique_ptr<CServiceManager> m_station;
    CNowScreenController* m_controller = nullptr;
};
} // namespace

// A start request registers the requested cameras; their pictures go out as live frames; a new
// start changes the cameras; a stop request unregisters, and nothing more is sent.
TEST_F(ListenMode, StreamsRequestedCamerasUntilStopped)
{
    Peer peer;
    ConnectPeer(peer);
    peer.control.Send(SITE_CMD_LIVE_START, "", Int32(0x3));
    ASSERT_TRUE(WaitUntil([&] { return m_controller->GetCombinedMask() == 0x3; }));

    const std::vector<BYTE> cam0 = FrameRecord(0, 100, 0xA0);
    const std::vector<BYTE> cam1 = FrameRecord(1, 200, 0xA1);
    StorePictures(0, cam0, 1);
    StorePictures(1, cam1, 2);
    std::vector<std::string> got;
    for (int i = 0; i < 2; ++i)
    {
        std::string body;
        const tagPACKET_HEADER h = peer.Next(body);
        EXPECT_EQ(h.nCommand, SITE_CMD_LIVE_FRAME);
        EXPECT_EQ(h.nPart1Length, 0);
        got.push_back(body);
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> sent = {Bytes(cam0.data(), cam0.size()),
                                     Bytes(cam1.data(), cam1.size())};
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(got, sent);

    // A second start with other cameras: the sender goes over to them.
    peer.control.Send(SITE_CMD_LIVE_START, "", Int32(0x4));
    ASSERT_TRUE(WaitUntil([&] { return m_controller->GetCombinedMask() == 0x4; }));
    const std::vector<BYTE> cam2 = FrameRecord(2, 300, 0xB2);
    StoreUntilSent(peer, 2, cam2, 3);
    std::string body;
    EXPECT_EQ(peer.Next(body).nCommand, SITE_CMD_LIVE_FRAME);
    EXPECT_EQ(body, Bytes(cam2.data(), cam2.size()));

    peer.control.Send(SITE_CMD_LIVE_STOP, "Version \"1.0\"");
    ASSERT_TRUE(WaitUntil([&] { return m_controller->GetCombinedMask() == 0; }));
    StorePictures(0, FrameRecord(0, 400, 0xC0), 4);
    // The next thing on the video connection is the answer to this request, not a frame.
    peer.video.Send(SITE_CMD_PICTURE_REQUEST, "", Int32(6));
    EXPECT_EQ(peer.Next(body).nCommand, SITE_CMD_PICTURE_NONE);
}

// Picture requests: the camera's next picture, or 106 for a camera that is no camera or has no
// picture, and for a request too short to hold one.
TEST_F(ListenMode, AnswersPictureRequests)
{
    Peer peer;
    ConnectPeer(peer);
    const std::vector<BYTE> picture = FrameRecord(2, 500, 0xD2);
    // With no live client the controller's run empties the buffers as it passes them: the
    // picture is stored again until a request finds it there.
    std::string body;
    tagPACKET_HEADER h{};
    {
        GenerousWaits waits;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            StorePictures(2, picture, 7);
            peer.video.Send(SITE_CMD_PICTURE_REQUEST, "", Int32(2));
            h = peer.Next(body);
            if (h.nCommand == SITE_CMD_PICTURE)
                break;
        }
    }
    EXPECT_EQ(h.nCommand, SITE_CMD_PICTURE);
    EXPECT_EQ(body, Bytes(picture.data(), picture.size()));

    const struct
    {
        const char* what;
        std::string part2;
    } refused[] = {
        {"no picture stored", Int32(5)},
        {"camera -1", Int32(-1)},
        {"camera 32", Int32(32)},
        {"camera 1000000", Int32(1000000)},
        {"2-byte request", std::string("\x02\x00", 2)},
        {"empty request", ""},
    };
    for (const auto& c : refused)
    {
        peer.video.Send(SITE_CMD_PICTURE_REQUEST, "", c.part2);
        h = peer.Next(body);
        EXPECT_EQ(h.nCommand, SITE_CMD_PICTURE_NONE) << c.what;
        EXPECT_EQ(h.nPart1Length + h.nPart2Length, 0) << c.what;
    }
    // A picture request never took anyone's place at the controller.
    EXPECT_EQ(m_controller->GetCombinedMask(), 0u);
}

// Start requests: the older 2-byte mask is taken; a shorter mask or a part 1 that is no text
// registers nothing; a second start replaces the first registration.
TEST_F(ListenMode, ChecksStartRequests)
{
    Peer peer;
    ConnectPeer(peer);
    std::string body;
    // Each case is followed by a picture request, whose answer shows the start was handled.
    auto handled = [&]
    {
        peer.video.Send(SITE_CMD_PICTURE_REQUEST, "", Int32(9));
        return peer.Next(body).nCommand == SITE_CMD_PICTURE_NONE;
    };

    peer.control.Send(SITE_CMD_LIVE_START, "", std::string("\x05", 1));
    ASSERT_TRUE(handled());
    EXPECT_EQ(m_controller->GetCombinedMask(), 0u);

    // Part 1 without its NUL.
    tagPACKET_HEADER raw{SITE_CMD_LIVE_START, 3, 4};
    std::string packet = Bytes(&raw, sizeof raw) + "abc" + Int32(1);
    ASSERT_EQ(send(peer.control.fd, packet.data(), packet.size(), MSG_NOSIGNAL),
              ssize_t(packet.size()));
    ASSERT_TRUE(handled());
    EXPECT_EQ(m_controller->GetCombinedMask(), 0u);

    peer.control.Send(SITE_CMD_LIVE_START, "", std::string("\x05\x00", 2));
    ASSERT_TRUE(WaitUntil([&] { return m_controller->GetCombinedMask() == 0x5; }));
    peer.control.Send(SITE_CMD_LIVE_START, "Version \"1.0\"", Int32(0x40));
    ASSERT_TRUE(WaitUntil([&] { return m_controller->GetCombinedMask() == 0x40; }));
}

// Box searches from a recorded set: the header in the older form a peer reads, 304 for a box
// that is not there, a request too short to name one, and the searches not served here.
TEST_F(ListenMode, AnswersBoxSearchesFromRecordedData)
{
    CSIhBoxFileIndex recorded;
    {
        CQIFManager info;
        CControllerNowScreenWrite2 writer;
        ASSERT_TRUE(writer.Create(kDataFolder, kStation, 1 << 16, 1 << 20, 10, info));
        for (DWORD n = 0; n < 6; ++n)
        {
            const std::vector<BYTE> record = FrameRecord(n % 2 ? 3 : 0, 6000 + 100 * n, BYTE(n));
            CQFrame2 frame;
            ASSERT_TRUE(frame.Create(const_cast<BYTE*>(record.data()), DWORD(record.size()), 1));
            ASSERT_TRUE(writer.SetFrame(frame, 0));
        }
        ASSERT_TRUE(writer.Close());
        CRCSiteRemoteSearch2 search;
        ASSERT_EQ(search.Create(kDataFolder), 0);
        ASSERT_EQ(search.GetBoxHeader(tagIDENTIFY{0}, recorded), 0);
    }

    Peer peer;
    ConnectPeer(peer);
    peer.video.Send(SITE_CMD_INDEX_305, "", Int32(0));
    std::string body;
    tagPACKET_HEADER h = peer.Next(body);
    ASSERT_EQ(h.nCommand, SITE_CMD_INDEX_306);
    ASSERT_EQ(body.size(), sizeof(tagBOX_FILE_INDEXHDR));
    tagBOX_FILE_INDEXHDR old;
    memcpy(&old, body.data(), sizeof old);
    CSIhBoxFileIndex header;
    CQIFManager peerInfo;
    ASSERT_TRUE(header.Convert(old, peerInfo));
    EXPECT_EQ(header.dwBoxID, 0u);
    EXPECT_EQ(header.dwCameraMask, 0x9u);
    EXPECT_EQ(header.dwFrameCount, 6u);
    EXPECT_EQ(header.adwCameraFrames[3], 3u);
    EXPECT_EQ(QFrameIdDay(header.start), QFrameIdDay(recorded.start));
    EXPECT_EQ(QFrameIdCSec(header.start), QFrameIdCSec(recorded.start));
    EXPECT_EQ(QFrameIdCSec(header.aCameraLast[3]), QFrameIdCSec(recorded.aCameraLast[3]));

    const struct
    {
        int command;
        std::string part2;
    } refused[] = {
        {SITE_CMD_INDEX_305, Int32(99)},
        {SITE_CMD_INDEX_305, std::string("\x00\x00", 2)},
        {SITE_CMD_INDEX_307, Int32(0) + Int32(0)},
        {SITE_CMD_INDEX_309, Int32(0)},
        {SITE_CMD_INDEX_311, Int32(0) + Int32(0) + Int32(0)},
    };
    for (const auto& c : refused)
    {
        peer.video.Send(c.command, "", c.part2);
        h = peer.Next(body);
        EXPECT_EQ(h.nCommand, SITE_CMD_INDEX_ABORT) << c.command << " " << c.part2.size();
    }
}

// Another station as the peer: its session asks for a picture and a box header the way it asks
// a site, and gets both; when it leaves, its place is free again.
TEST_F(ListenMode, ServesAPeerStation)
{
    GenerousWaits waits;
    const std::vector<BYTE> picture = FrameRecord(1, 700, 0xE1);
    StorePictures(1, picture, 11);
    {
        CQIFManager info;
        CControllerNowScreenWrite2 writer;
        ASSERT_TRUE(writer.Create(kDataFolder, kStation, 1 << 16, 1 << 20, 10, info));
        CQFrame2 frame;
        ASSERT_TRUE(frame.Create(const_cast<BYTE*>(picture.data()), DWORD(picture.size()), 1));
        ASSERT_TRUE(writer.SetFrame(frame, 0));
        ASSERT_TRUE(writer.Close());
    }
    CRCSiteRemoteSearch2 search;
    ASSERT_EQ(search.Create(kDataFolder), 0);
    CSIhBoxFileIndex recorded;
    ASSERT_EQ(search.GetBoxHeader(tagIDENTIFY{0}, recorded), 0);

    auto peer = std::make_unique<CServiceManager>();
    ASSERT_EQ(peer->Connect("127.0.0.1", m_videoPort, m_controlPort, "STATION", nullptr), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_station->GetChildCount() == 1; }));

    int length = 0;
    std::unique_ptr<BYTE[]> got(peer->RequestCameraImage(1, &length));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got.get(), size_t(length)), Bytes(picture.data(), picture.size()));

    tagBOX_FILE_INDEXHDR old;
    ASSERT_EQ(peer->GetIndexRequester()->RequestBoxHeaderOld(0, &old), 0);
    EXPECT_EQ(old.dwBoxID, 0u);
    EXPECT_EQ(old.dwFrameCount, recorded.dwFrameCount);
    EXPECT_EQ(old.adwCameraFrames[1], 1u);

    peer->Disconnect();
    peer.reset();
    ASSERT_TRUE(WaitUntil([&] { return m_station->GetChildCount() == 0; }));
}

// Peers that have left make room: more peers than the table holds, one after the other, are
// all served; a video connection without its control connection is closed.
TEST_F(ListenMode, ServesPeersBeyondTheTableOneAfterAnother)
{
    for (int i = 0; i < CServiceManager::MAX_CHILDREN + 2; ++i)
    {
        Peer peer;
        ConnectPeer(peer);
        peer.video.Send(SITE_CMD_PICTURE_REQUEST, "", Int32(4));
        std::string body;
        ASSERT_EQ(peer.Next(body).nCommand, SITE_CMD_PICTURE_NONE) << "peer " << i;
        close(peer.control.fd);
        close(peer.video.fd);
        peer.control.fd = peer.video.fd = -1;
        ASSERT_TRUE(WaitUntil([&] { return m_station->GetChildCount() == 0; })) << "peer " << i;
    }

    RawSiteClient lone;
    ASSERT_TRUE(lone.Connect(m_videoPort));
    char c;
    EXPECT_EQ(recv(lone.fd, &c, 1, 0), 0); // closed by the station
}

// Ports that cannot be listened on make the server start fail.
TEST(ListenModeStart, FailsWhenAPortIsTaken)
{
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t len = sizeof a;
    getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    StorePort("Main_Control_Port", ntohs(a.sin_port));
    CServiceManager station;
    EXPECT_FALSE(station.StartServer(CServiceManager::SERVER_LISTEN, 0, INVALID_SOCKET,
                                     INVALID_SOCKET, "STATION", "", kDataFolder));
    EXPECT_EQ(station.GetNowScreenController(), nullptr);
    close(holder);
}

// Only the peers the station is set to serve are served: a peer at another address has both
// its connections closed and gets nothing.
TEST_F(ListenMode, ServesOnlyTheAllowedPeers)
{
    m_station->Disconnect();
    StoreSetting("Listen_Allowed_Peers", "192.0.2.7, 192.0.2.8");
    m_station = std::make_unique<CServiceManager>();
    const BOOL started = m_station->StartServer(CServiceManager::SERVER_LISTEN, 0, INVALID_SOCKET,
                                                INVALID_SOCKET, "STATION", "", kDataFolder);
    StoreSetting("Listen_Allowed_Peers", "127.0.0.1");
    ASSERT_TRUE(started);
    m_controller = m_station->GetNowScreenController();
    StorePictures(0, FrameRecord(0, 100, 0xF0), 1);

    Peer peer;
    ASSERT_TRUE(peer.Connect(m_controlPort, m_videoPort));
    char c;
    EXPECT_EQ(recv(peer.video.fd, &c, 1, 0), 0);
    EXPECT_EQ(recv(peer.control.fd, &c, 1, 0), 0);
    EXPECT_EQ(m_station->GetChildCount(), 0);
}
