// The animation control: a small clip's frames shown one after the other on a window timer.
// An uncompressed clip is checked when it is opened and each frame becomes a bitmap when it is
// first shown; any other clip is decoded whole when it is opened (libavformat and libavcodec).
// The control is transparent to the mouse: clicks on it go to the window beneath.
#include "afx/AfxWin.h"
#include "afx/AviClip.h"
#include "afx/CommCtrl.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"
#include "win/Path.h"

#include "ffload/FFmpegLoader.h"

#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace afxwin;

namespace
{

// All decoded frames of one clip together (a 1024x1024 clip holds 32 frames).
constexpr size_t kMaxClipBytes = size_t(128) << 20;
constexpr UINT kDefaultFrameMs = 100;
constexpr UINT_PTR kFrameTimer = 1;

struct Clip
{
    // One a frame; an uncompressed clip's stay null until the frame is first shown.
    std::vector<HBITMAP> frames;
    int width = 0;
    int height = 0;
    UINT frameMs = kDefaultFrameMs;
    COLORREF background = 0;  // top-left pixel of the first frame; ACS_TRANSPARENT replaces it
    bool bBackground = false; // background known
    // An uncompressed clip's file and where its frames lie in it.
    std::unique_ptr<uint8_t[]> pBytes;
    size_t nBytes = 0;
    AviClip plain;

    Clip() = default;
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    Clip(Clip&& o) noexcept { *this = std::move(o); }
    Clip& operator=(Clip&& o) noexcept
    {
        std::swap(frames, o.frames);
        width = o.width;
        height = o.height;
        frameMs = o.frameMs;
        background = o.background;
        bBackground = o.bBackground;
        std::swap(pBytes, o.pBytes);
        nBytes = o.nBytes;
        std::swap(plain, o.plain);
        return *this;
    }
    ~Clip()
    {
        for (HBITMAP b : frames)
            if (b)
                ::DeleteObject(b);
    }
};

struct Animation
{
    Clip clip;
    int current = 0;
    int from = 0;
    int to = 0;
    int repeats = 0; // runs left, -1 for ever
    bool playing = false;
};

std::map<HWND, Animation>& Animations()
{
    static auto* map = new std::map<HWND, Animation>;
    return *map;
}

Animation* AnimationOf(HWND hwnd)
{
    auto it = Animations().find(hwnd);
    return it == Animations().end() ? nullptr : &it->second;
}

// The deleters' objects were made by FFmpeg, so it is loaded.
struct FormatDeleter
{
    void operator()(AVFormatContext* f) const { LoadFFmpegFormat()->avformat_close_input(&f); }
};
struct CodecDeleter
{
    void operator()(AVCodecContext* c) const { LoadFFmpeg()->avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame* f) const { LoadFFmpeg()->av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { LoadFFmpeg()->av_packet_free(&p); }
};
struct ScaleDeleter
{
    void operator()(SwsContext* s) const { LoadFFmpeg()->sws_freeContext(s); }
};

// Clips show each frame between 10 ms and 10 s.
UINT ClampFrameMs(long long ms)
{
    return UINT(std::clamp(ms, 10LL, 10000LL));
}

UINT FrameMsOf(const AVStream* st)
{
    AVRational rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return kDefaultFrameMs;
    return ClampFrameMs(std::llround(1000.0 * rate.den / rate.num));
}

// Frames as the control keeps them; false when a bitmap cannot be made.
bool MakeClip(const std::vector<QImage>& pictures, int w, int h, UINT frameMs, Clip& out)
{
    Clip clip;
    clip.width = w;
    clip.height = h;
    clip.frameMs = frameMs;
    clip.background = AfxColorRef(pictures.front().pixel(0, 0));
    clip.bBackground = true;
    for (const QImage& picture : pictures)
    {
        HBITMAP bitmap = ::CreateBitmap(w, h, 1, 32, picture.constBits());
        if (!bitmap)
            return false;
        clip.frames.push_back(bitmap);
    }
    out = std::move(clip);
    return true;
}

// An uncompressed clip, read without FFmpeg (which takes a while to load): its headers and
// frames are checked, its pixels left as they are until shown. False for anything else, which
// FFmpeg then reads.
bool ReadPlainClip(const std::string& path, Clip& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    // Four bytes a pixel once read: a larger file holds more than a clip may.
    constexpr off_t kMaxFileBytes = off_t(kMaxClipBytes + (size_t(1) << 20));
    if (::fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > kMaxFileBytes)
    {
        ::close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    // Not zeroed: every byte is read over.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    size_t got = 0;
    while (got < size)
    {
        const ssize_t n = ::read(fd, bytes.get() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    AviClip avi;
    if (got != size ||
        !ReadPlainAviClip(bytes.get(), size,
                          {kAnimateMaxSide, size_t(kAnimateMaxFrames), kMaxClipBytes}, avi))
        return false;
    Clip clip;
    clip.width = avi.nWidth;
    clip.height = avi.nHeight;
    clip.frameMs = avi.nFrameMs ? ClampFrameMs(avi.nFrameMs) : kDefaultFrameMs;
    clip.frames.assign(avi.frames.size(), nullptr);
    clip.pBytes = std::move(bytes);
    clip.nBytes = size;
    clip.plain = std::move(avi);
    out = std::move(clip);
    return true;
}

// Frame i as a bitmap, made from the clip's pixels the first time it is asked for; null when
// it cannot be made.
HBITMAP FrameBitmap(Clip& clip, size_t i)
{
    if (i >= clip.frames.size())
        return nullptr;
    if (clip.frames[i] || !clip.pBytes)
        return clip.frames[i];
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = clip.width;
    bmi.bmiHeader.biHeight = -clip.height; // top-down, as the frame is written
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto* pixels = static_cast<uint32_t*>(bits);
    if (!ReadAviFrame(clip.plain, clip.pBytes.get(), clip.nBytes, i, pixels))
    {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    if (i == 0 && !clip.bBackground)
    {
        clip.background = AfxColorRef(pixels[0]);
        clip.bBackground = true;
    }
    clip.frames[i] = bitmap;
    return bitmap;
}

// Decodes every frame of an AVI file. False for anything that is not a readable AVI clip with
// pictures, or that is larger than the bounds above.
bool DecodeClip(const std::string& path, Clip& out)
{
    const char* why = "";
    const FFmpegApi* ff = LoadFFmpeg(&why);
    const FFmpegFormatApi* fmt = ff ? LoadFFmpegFormat(&why) : nullptr;
    if (!fmt)
    {
        static std::once_flag told;
        std::call_once(told, [why] { qWarning("animation clips are not shown: %s", why); });
        return false;
    }
    // Only the AVI reader, only local files: a clip cannot pull in other files or addresses.
    AVDictionary* options = nullptr;
    ff->av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int opened =
        fmt->avformat_open_input(&raw, path.c_str(), fmt->av_find_input_format("avi"), &options);
    ff->av_dict_free(&options);
    if (opened < 0)
        return false;
    std::unique_ptr<AVFormatContext, FormatDeleter> format(raw);
    if (fmt->avformat_find_stream_info(format.get(), nullptr) < 0)
        return false;
    const AVCodec* codec = nullptr;
    const int index = fmt->av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return false;
    const AVStream* stream = format->streams[index];
    const int w = stream->codecpar->width;
    const int h = stream->codecpar->height;
    if (w <= 0 || h <= 0 || w > kAnimateMaxSide || h > kAnimateMaxSide ||
        stream->nb_frames > kAnimateMaxFrames)
        return false;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(ff->avcodec_alloc_context3(codec));
    if (!decoder || ff->avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        ff->avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    std::unique_ptr<AVFrame, FrameDeleter> frame(ff->av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(ff->av_packet_alloc());
    if (!frame || !packet)
        return false;

    const size_t frameBytes = size_t(w) * size_t(h) * 4;
    SwsContext* scale = nullptr;
    std::unique_ptr<SwsContext, ScaleDeleter> scaleOwner;
    std::vector<QImage> pictures;
    // Takes the frames the decoder has ready; false when the clip grows past its bounds.
    auto drain = [&]() -> bool
    {
        while (ff->avcodec_receive_frame(decoder.get(), frame.get()) == 0)
        {
            const bool usable = frame->width > 0 && frame->height > 0 &&
                                frame->width <= kAnimateMaxSide && frame->height <= kAnimateMaxSide;
            if (usable)
            {
                if (pictures.size() >= size_t(kAnimateMaxFrames) ||
                    (pictures.size() + 1) * frameBytes > kMaxClipBytes)
                    return false;
                // Every frame is shown at the clip's size, even one coded at another.
                scale = ff->sws_getCachedContext(
                    scale, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                scaleOwner.release();
                scaleOwner.reset(scale);
                QImage picture(w, h, QImage::Format_RGB32);
                if (scale && !picture.isNull())
                {
                    uint8_t* planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
                    int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
                    if (ff->sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes,
                                      strides) == h)
                        pictures.push_back(std::move(picture));
                }
            }
            ff->av_frame_unref(frame.get());
        }
        return true;
    };
    while (fmt->av_read_frame(format.get(), packet.get()) >= 0)
    {
        // A packet that does not decode is skipped; the frames around it still play.
        if (packet->stream_index == index)
            ff->avcodec_send_packet(decoder.get(), packet.get());
        ff->av_packet_unref(packet.get());
        if (!drain())
            return false;
    }
    ff->avcodec_send_packet(decoder.get(), nullptr);
    if (!drain() || pictures.empty())
        return false;

    return MakeClip(pictures, w, h, FrameMsOf(stream), out);
}

void NotifyParent(HWND hwnd, WORD code)
{
    if (HWND parent = ::GetParent(hwnd))
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), code),
                      reinterpret_cast<LPARAM>(hwnd));
}

// Ends playing; the frame shown stays. ACN_STOP when the clip was playing and notify is set.
void StopPlaying(HWND hwnd, bool notify)
{
    Animation* a = AnimationOf(hwnd);
    if (!a || !a->playing)
        return;
    a->playing = false;
    ::KillTimer(hwnd, kFrameTimer);
    if (notify)
        NotifyParent(hwnd, ACN_STOP);
}

void ShowFrame(HWND hwnd, Animation& a, int frame)
{
    if (a.current != frame)
        ::InvalidateRect(hwnd, nullptr, FALSE);
    a.current = frame;
}

LRESULT PlayClip(HWND hwnd, WPARAM w, LPARAM l)
{
    Animation* a = AnimationOf(hwnd);
    if (!a || a->clip.frames.empty())
        return FALSE;
    const int last = int(a->clip.frames.size()) - 1;
    const int from = LOWORD(l) == 0xFFFF ? last : int(LOWORD(l));
    const int to = HIWORD(l) == 0xFFFF ? last : int(HIWORD(l));
    const int repeats = int(w);
    if (from > last || to > last || from > to || repeats < -1)
        return FALSE;
    ShowFrame(hwnd, *a, from);
    if (from == to || repeats == 0)
    {
        // A seek: the frame is shown and stays.
        StopPlaying(hwnd, true);
        return TRUE;
    }
    const bool wasPlaying = a->playing;
    a->from = from;
    a->to = to;
    a->repeats = repeats;
    a->playing = true;
    ::SetTimer(hwnd, kFrameTimer, a->clip.frameMs, nullptr);
    if (!wasPlaying)
        NotifyParent(hwnd, ACN_START);
    return TRUE;
}

void NextFrame(HWND hwnd)
{
    Animation* a = AnimationOf(hwnd);
    if (!a || !a->playing)
        return;
    if (a->current < a->to)
    {
        ShowFrame(hwnd, *a, a->current + 1);
        return;
    }
    if (a->repeats > 0)
        --a->repeats;
    if (a->repeats == 0)
        StopPlaying(hwnd, true);
    else
        ShowFrame(hwnd, *a, a->from);
}

LRESULT OpenClip(HWND hwnd, LPARAM l)
{
    StopPlaying(hwnd, true);
    Animation* a = AnimationOf(hwnd);
    if (!a)
        return FALSE;
    a->clip = Clip();
    a->current = 0;
    ::InvalidateRect(hwnd, nullptr, TRUE);
    if (!l)
        return TRUE; // closed
    // A number is a clip among our resources, "clips/<id>.avi".
    const std::string path = IS_INTRESOURCE(l)
                                 ? ResourcePath("clips/" + std::to_string(LOWORD(l)) + ".avi")
                                 : win::NativePath(reinterpret_cast<LPCSTR>(l));
    Clip clip;
    if (path.empty() || (!ReadPlainClip(path, clip) && !DecodeClip(path, clip)))
        return FALSE;
    a->clip = std::move(clip);
    const DWORD style = DWORD(::GetWindowLong(hwnd, GWL_STYLE));
    if (!(style & ACS_CENTER))
    {
        // The control takes the clip's size (its edges kept around it).
        RECT wr, cr;
        ::GetWindowRect(hwnd, &wr);
        ::GetClientRect(hwnd, &cr);
        ::SetWindowPos(hwnd, nullptr, 0, 0, a->clip.width + (wr.right - wr.left) - cr.right,
                       a->clip.height + (wr.bottom - wr.top) - cr.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (style & ACS_AUTOPLAY)
        PlayClip(hwnd, WPARAM(-1), MAKELPARAM(0, 0xFFFF));
    return TRUE;
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    // The parent chooses the background, as for a static control.
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_3DFACE));
    HWND parent = ::GetParent(hwnd);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLORSTATIC,
                                                                   reinterpret_cast<WPARAM>(dc),
                                                                   reinterpret_cast<LPARAM>(hwnd)))
                          : nullptr;
    ::FillRect(dc, &rc, brush ? brush : ::GetSysColorBrush(COLOR_3DFACE));
    Animation* a = AnimationOf(hwnd);
    const DWORD style = DWORD(::GetWindowLong(hwnd, GWL_STYLE));
    // The first frame gives the colour a transparent clip leaves out.
    const bool ready = a && (!(style & ACS_TRANSPARENT) || FrameBitmap(a->clip, 0));
    HBITMAP frame = ready ? FrameBitmap(a->clip, size_t(a->current)) : nullptr;
    if (frame)
    {
        const Clip& clip = a->clip;
        const int x = (style & ACS_CENTER) ? (rc.right - clip.width) / 2 : 0;
        const int y = (style & ACS_CENTER) ? (rc.bottom - clip.height) / 2 : 0;
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, frame);
        if (style & ACS_TRANSPARENT)
        {
            // The clip's own background colour becomes the one the parent gave.
            RECT area{x, y, x + clip.width, y + clip.height};
            HBRUSH bk = ::CreateSolidBrush(::GetBkColor(dc));
            ::FillRect(dc, &area, bk);
            ::DeleteObject(bk);
            ::TransparentBlt(dc, x, y, clip.width, clip.height, mem, 0, 0, clip.width, clip.height,
                             clip.background);
        }
        else
        {
            ::BitBlt(dc, x, y, clip.width, clip.height, mem, 0, 0, SRCCOPY);
        }
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    ::EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK afxwin::AnimateProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg)
    {
        case WM_CREATE:
            Animations()[hwnd];
            if (AfxWidget* wd = WidgetOf(hwnd))
            {
                wd->setAttribute(Qt::WA_TransparentForMouseEvents);
                wd->setFocusPolicy(Qt::NoFocus);
            }
            return 0;
        case WM_NCDESTROY:
            ::KillTimer(hwnd, kFrameTimer);
            Animations().erase(hwnd);
            return BaseProc(hwnd, msg, w, l);
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1; // painted whole in WM_PAINT
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_TIMER:
            if (w == kFrameTimer)
                NextFrame(hwnd);
            return 0;
        case ACM_OPEN:
            return OpenClip(hwnd, l);
        case ACM_PLAY:
            return PlayClip(hwnd, w, l);
        case ACM_STOP:
            StopPlaying(hwnd, true);
            return TRUE;
        case ACM_ISPLAYING:
        {
            const Animation* a = AnimationOf(hwnd);
            return a && a->playing;
        }
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)

BOOL CAnimateCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, ANIMATE_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
