/*
 * Streams simulated camera frames to stations and answers requests for single pictures. Start and
 * stop commands only change which cameras run in the station's own stream; a thread made with that
 * stream collects the due frames and sends them on the video link. Command line options set the
 * rate, codec and size, add damaged frames and give single cameras a separate picture. Handlers
 * and sending threads share the cameras under the stream's lock, and the threads are joined when
 * the module goes away.
 */
#include "LiveModule.h"

#include "SiteServer.h"
#include "SiteStore.h"

#include "qdb/QDBFormat.h"
#include "protocol/SiteCommands.h"
#include "protocol/SiteVersion.h"
#include "simmedia/SimCameraSet.h"
#include "simmedia/SimOlderRecord.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

// Must name the same options as the branches of SetOption; one listed only here would be refused
// there without an error text.
bool LiveOptions::IsOption(const std::string& option)
{
    return option == "--fps" || option == "--codec" || option == "--size" ||
           option == "--live-fault" || option == "--picture";
}

// Returns false with a message in error for a bad value, and false with error untouched for an
// unknown option.
bool LiveOptions::SetOption(const std::string& option, const std::string& value, std::string& error)
{
    if (option == "--fps")
    {
        // Text that is not a number gives 0 and is caught by the range test.
        fps = std::atoi(value.c_str());
        if (fps < 1 || fps > kSimMostFps)
            return error = "--fps takes 1.." + std::to_string(kSimMostFps), false;
    }
    else if (option == "--codec")
    {
        if (value != "h264" && value != "mjpeg")
            return error = "--codec takes h264 or mjpeg", false;
        codec = value;
    }
    else if (option == "--size")
    {
        if (value != "cif" && value != "d1")
            return error = "--size takes cif or d1", false;
        size = value;
    }
    else if (option == "--live-fault")
    {
        // "stale:30" splits into the kind stale and every 30. Without a colon the whole text is
        // the kind and every is 0, which is refused.
        const size_t colon = value.find(':');
        Fault fault;
        fault.kind = value.substr(0, colon);
        fault.every = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
        if ((fault.kind != "stale" && fault.kind != "truncated" && fault.kind != "codec" &&
             fault.kind != "garbage" && fault.kind != "huge") ||
            fault.every < 1)
            return error = "--live-fault takes stale|truncated|codec|garbage|huge:N", false;
        // Repeating the option adds a further fault and does not replace the earlier one.
        faults.push_back(fault);
    }
    else if (option == "--picture")
        return SetPicture(value, error);
    else
        return false;
    return true;
}

bool LiveOptions::SetPicture(const std::string& value, std::string& error)
{
    int camera = 0, width = 0, height = 0, used = 0;
    const char* text = value.c_str();
    Picture picture;
    // %n stores how many characters were read and does not count towards the result, so 3 means
    // that all three numbers were found. For "2:640x480:mjpeg" used is 9, the place of the second
    // colon.
    if (std::sscanf(text, "%d:%dx%d%n", &camera, &width, &height, &used) != 3 || camera < 1 ||
        camera > QDB_MAX_CAMERA || width < kMinPictureSide || width > kMostPictureWidth ||
        height < kMinPictureSide || height > kMostPictureHeight || width % 2 || height % 2)
        return error = "--picture takes CAMERA:WIDTHxHEIGHT[:CODEC], camera 1..32, an even size "
                       "up to 1920x1080",
               false;
    picture.width = width;
    picture.height = height;
    // Only the end of the text or a codec may follow the size: "2:640x480p" is refused here.
    if (text[used] != '\0' && text[used] != ':')
        return error = "--picture: unexpected \"" + std::string(text + used) + "\"", false;
    if (text[used] == ':')
        picture.codec = text + used + 1;
    // An empty codec is accepted, also after a trailing colon; MakeOwnPicture then uses the one
    // from --codec.
    if (!picture.codec.empty() && picture.codec != "h264" && picture.codec != "mjpeg")
        return error = "--picture takes the codec h264 or mjpeg", false;
    // The option counts cameras from 1 and the picture request from 0, so camera 2 is stored under
    // 1. A second option for the same camera replaces the first.
    pictures[camera - 1] = picture;
    return true;
}

const char* LiveOptions::Usage()
{
    return "  --fps F              live frames per second of each camera (default 10)\n"
           "  --codec h264|mjpeg   codec of the cameras (default h264)\n"
           "  --size cif|d1        picture size of the cameras (default cif)\n"
           "  --live-fault KIND:N  before every N-th frame of a camera send a bad one: stale,\n"
           "                       truncated, codec, garbage or huge (65535 x 65535)\n"
           "  --picture CAM:WxH[:CODEC]  the current picture (105) of camera CAM (from 1) in\n"
           "                       this size and codec (h264 or mjpeg; default --codec), not\n"
           "                       its live picture (repeatable)\n";
}

namespace
{
// One station's stream: its own cameras (running state is per station) and sending thread.
struct Stream
{
    // Guards cameras, which the command handlers and the sending thread both use.
    std::mutex lock;
    CSimCameraSet cameras;
    std::thread thread;
};

class LiveModule
{
public:
    LiveModule(SiteStore& store, const LiveOptions& options) : m_store(store), m_options(options) {}
    // The flag is set before joining so that each Send loop ends. Holding m_lock meanwhile can't
    // block them, as Send does not take it. The threads use the members of this object and must be
    // finished before those are destroyed.
    ~LiveModule()
    {
        m_stopping = true;
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& [station, stream] : m_streams)
            if (stream->thread.joinable())
                stream->thread.join();
    }

    void OnStart(SiteServer& server, Request& request)
    {
        const int size = request.header.nPart2Length;
        if (size != 2 && size != 4)
        {
            m_store.LogCommand("100 bad-length=" + std::to_string(size));
            return;
        }
        // Cleared first because a 2-byte request fills only part of it; on a little-endian machine
        // cameras 16 to 31 are then off.
        uint32_t mask = 0;
        std::memcpy(&mask, request.Part2(), size_t(size));
        char line[48];
        std::snprintf(line, sizeof line, "100 mask=0x%x", mask);
        m_store.LogCommand(line);
        Stream* stream = Find(server, request);
        if (!stream)
            return;
        std::lock_guard<std::mutex> guard(stream->lock);
        // The mask replaces the running set: with cameras 0 and 1 running, mask 0x6 stops camera 0
        // and asks for 1 and 2. Both steps share one lock, so the sending thread does not see the
        // state between them.
        stream->cameras.Stop(~mask);
        stream->cameras.Start(mask, CSimCameraSet::Clock::now());
    }

    void OnStop(SiteServer& server, Request& request)
    {
        m_store.LogCommand("101");
        if (Stream* stream = Find(server, request))
        {
            std::lock_guard<std::mutex> guard(stream->lock);
            // Stops all cameras but keeps the stream and its thread, so a later start finds them
            // ready.
            stream->cameras.Stop(~0u);
        }
    }

    void OnPicture(SiteServer& server, Request& request)
    {
        // A payload of another size leaves -1, which is logged and then goes unanswered.
        int32_t camera = -1;
        if (request.header.nPart2Length == 4)
            std::memcpy(&camera, request.Part2(), 4);
        m_store.LogCommand("105 camera=" + std::to_string(camera));
        Stream* stream = Find(server, request);
        std::vector<BYTE> record;
        // No picture: the station's request runs into its time-out.
        if (!stream || camera < 0 || camera >= m_store.m_cameras)
            return;
        const CQTime time = SiteTime();
        const auto own = m_options.pictures.find(camera);
        if (own != m_options.pictures.end())
        {
            if (!MakeOwnPicture(DWORD(camera), own->second, time, record))
                return;
        }
        else
        {
            // The sending thread may be using the same cameras at this moment.
            std::lock_guard<std::mutex> guard(stream->lock);
            if (!stream->cameras.MakePictureRecord(DWORD(camera), time, record))
                return;
        }
        // Sites older than "4.030" send the older record form, as their live frames.
        std::vector<BYTE> older;
        // If the older form can't be made, the newer record goes out as it is.
        if (!HasNewRecordForms(server.Config().version) &&
            MakeOlderRecord(record.data(), DWORD(record.size()), older))
            record.swap(older);
        server.Reply(request, SITE_CMD_PICTURE, nullptr, 0, record.data(), int(record.size()));
    }

private:
    CQTime SiteTime()
    {
        using namespace std::chrono;
        const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
        long long offset;
        {
            // Held only to read the offset, which is in seconds. Send calls this with a stream's
            // lock held, so the store's lock comes second; code holding it must not go on to take
            // a stream's lock.
            std::lock_guard<std::mutex> guard(m_store.Lock());
            offset = m_store.m_clockOffset;
        }
        const long long ms = now.count() + offset * 1000;
        // Splits milliseconds into day and centisecond: 86401234 is one day and 1234 ms, which
        // gives DAY_OF_1970 + 1 and 123.
        return CQTime(LONG(CQTime::DAY_OF_1970 + ms / 86400000), LONG(ms % 86400000 / 10));
    }

    // A camera's picture of its own size and codec: a clip of one key frame, made on first use.
    bool MakeOwnPicture(DWORD dwCamera, const LiveOptions::Picture& picture, const CQTime& time,
                        std::vector<BYTE>& record)
    {
        // The clips are shared by all stations, so this lock covers both making a clip and taking
        // a record from it.
        std::lock_guard<std::mutex> guard(m_pictureLock);
        std::unique_ptr<CSimVideoClip>& clip = m_pictureClips[dwCamera];
        if (!clip)
        {
            const std::string& codec = picture.codec.empty() ? m_options.codec : picture.codec;
            auto made = std::make_unique<CSimVideoClip>();
            if (!made->Open(dwCamera, codec == "mjpeg" ? QCODEC_MJPEG : QCODEC_H264, picture.width,
                            picture.height, m_options.fps, 1, 1))
                return false;
            // Stored only after Open succeeded; after a failure the entry stays empty and the next
            // request tries again.
            clip = std::move(made);
        }
        return clip->MakeRecordWithKey(0, DWORD(time.GetTotalDay()), DWORD(time.GetCSecPDay()),
                                       tagBOX_FRAMEID2{}, record);
    }

    // The stream of the request's station, made (with its sending thread) on first use.
    Stream* Find(SiteServer& server, Request& request)
    {
        // Without a station there is nothing to stream to; the callers take a null pointer as a
        // reason to do nothing.
        if (!request.station)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        std::unique_ptr<Stream>& stream = m_streams[request.station];
        if (stream)
            return stream.get();
        // The stream stays in the map until the module ends, and its address does not change as
        // the map grows, so the raw pointers given to callers and to the thread stay good.
        stream = std::make_unique<Stream>();
        const bool cif = m_options.size == "cif";
        stream->cameras.Open(m_store.m_cameras,
                             m_options.codec == "mjpeg" ? QCODEC_MJPEG : QCODEC_H264,
                             cif ? kSimCifWidth : kSimD1Width, cif ? kSimCifHeight : kSimD1Height,
                             m_options.fps, kSimLiveClipLength, kSimLiveGop);
        // Started last, when the cameras are open, because Send may use them at once.
        stream->thread =
            std::thread(&LiveModule::Send, this, &server, request.station, stream.get());
        return stream.get();
    }

    // Sends the due frames of the running cameras on the station's video link, which may be
    // accepted after the control link asked for the stream, until either link closes.
    void Send(SiteServer* server, Station* station, Stream* stream)
    {
        std::vector<BYTE> record;
        std::vector<std::vector<BYTE>> batch;
        while (!m_stopping)
        {
            std::shared_ptr<SimConnection> control, video;
            {
                // Held only to copy the two pointers; the copies keep the connections alive while
                // they are used below without the lock.
                std::lock_guard<std::mutex> guard(server->StateLock());
                control = station->control;
                video = station->video;
            }
            // A link that does not exist yet is not a closed one: the loop goes on waiting for the
            // video link.
            if ((control && control->IsClosed()) || (video && video->IsClosed()))
                return;
            batch.clear();
            if (video)
            {
                // Frames are collected under the lock but sent after it is released, so a slow
                // link does not hold up a start or stop command.
                std::lock_guard<std::mutex> guard(stream->lock);
                const CQTime time = SiteTime();
                for (const auto& due : stream->cameras.TakeDue(CSimCameraSet::Clock::now()))
                {
                    if (!stream->cameras.MakeRecord(due, time, record))
                        continue;
                    // Called before the good frame is added, so the damaged copies go out ahead of
                    // it.
                    AddFaults(due.dwRunning, record, batch);
                    batch.push_back(record);
                }
            }
            // Sites older than "4.030" send their frames in the older record form; a damaged
            // record that has no older form goes out as it is.
            const bool older = !HasNewRecordForms(server->Config().version);
            for (auto& frame : batch)
            {
                // The batch has entries only if there was a video link, so video is not null in
                // this loop. The record buffer is free for reuse here, its frames having been
                // copied into the batch.
                if (older && MakeOlderRecord(frame.data(), DWORD(frame.size()), record))
                    frame.swap(record);
                if (!video->SendPacket(SITE_CMD_LIVE_FRAME, nullptr, 0, frame.data(),
                                       int(frame.size())))
                    return;
            }
            // Sets how often due frames are looked for, and lets the thread notice a stop or a
            // closed link soon.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Each fault is applied to a fresh copy of the good record, so several faults due at once give
    // several bad frames, each with one kind of damage.
    void AddFaults(DWORD dwRunning, const std::vector<BYTE>& record,
                   std::vector<std::vector<BYTE>>& batch)
    {
        for (const auto& fault : m_options.faults)
        {
            // With every 30, frames 30, 60 and so on are hit. Frame 0 is left out by name because
            // 0 % 30 is 0 too. A record with nothing after its header is skipped.
            if (dwRunning == 0 || dwRunning % DWORD(fault.every) != 0 ||
                record.size() <= sizeof(tagBOX_INDEX2))
                continue;
            std::vector<BYTE> bad = record;
            auto* pIndex = reinterpret_cast<tagBOX_INDEX2*>(bad.data());
            if (fault.kind == "stale")
            {
                // One second earlier than the frame that follows it.
                DWORD day = QFrameIdDay(pIndex->id);
                // Signed, since the result can fall below 0: centisecond 50 gives -50, which
                // becomes 50 before the end of the previous day.
                LONG csec = LONG(QFrameIdCSec(pIndex->id)) - 100;
                if (csec < 0)
                {
                    csec += CQTime::CSEC_PER_DAY;
                    --day;
                }
                // The day takes the low 24 bits; the top 8 bits of the id are kept as they were.
                pIndex->id.dwID1 = (pIndex->id.dwID1 & 0xFF000000u) | (day & 0xFFFFFF);
                pIndex->id.dwID2 = DWORD(csec);
            }
            else if (fault.kind == "truncated")
                bad.resize(bad.size() / 2);
            else if (fault.kind == "codec")
                pIndex->byCodec = 0x77;
            else if (fault.kind == "huge")
                pIndex->wWidth = pIndex->wHeight = 0xFFFF;
            else
                for (size_t i = sizeof(tagBOX_INDEX2); i < bad.size(); ++i)
                    bad[i] = BYTE(i * 131 + 7);
            batch.push_back(std::move(bad));
        }
    }

    SiteStore& m_store;
    // A copy, so the caller's options need not live on; the store is held by reference and must.
    LiveOptions m_options;
    std::atomic<bool> m_stopping{false};
    std::mutex m_lock;
    std::map<Station*, std::unique_ptr<Stream>> m_streams;
    std::mutex m_pictureLock; // the clips of the pictures of their own
    std::map<DWORD, std::unique_ptr<CSimVideoClip>> m_pictureClips;
};
} // namespace

void RegisterLiveModule(SiteServer& server, SiteStore& store, const LiveOptions& options)
{
    // The three handlers share ownership of the module. It is destroyed, and its threads joined,
    // when the last handler is dropped, so the server and store must still exist then.
    auto module = std::make_shared<LiveModule>(store, options);
    server.Register(SITE_CMD_LIVE_START,
                    [module](SiteServer& s, Request& r) { module->OnStart(s, r); });
    server.Register(SITE_CMD_LIVE_STOP,
                    [module](SiteServer& s, Request& r) { module->OnStop(s, r); });
    server.Register(SITE_CMD_PICTURE_REQUEST,
                    [module](SiteServer& s, Request& r) { module->OnPicture(s, r); });
}
