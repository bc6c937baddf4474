// Reading back still pictures the station wrote: JPEG files through libjpeg, 24-bit BMP files by
// their headers. Link JPEG::JPEG where this is used.
#pragma once

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A decoded picture: top-down rows of width x 3 bytes in red, green, blue order.
struct DecodedPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

namespace stillpictures
{
struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
[[noreturn]] inline void Fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
} // namespace stillpictures

// Decodes the JPEG file with libjpeg; false when it is not a whole, valid JPEG picture.
inline bool DecodeJpeg(const std::string& bytes, DecodedPicture& out)
{
    jpeg_decompress_struct cinfo{};
    stillpictures::JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = stillpictures::Fail;
    // A warning (a damaged stream the library would patch over) counts as a failure too.
    err.mgr.emit_message = [](j_common_ptr c, int level)
    {
        if (level < 0)
            stillpictures::Fail(c);
    };
    if (setjmp(err.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.rgb.assign(size_t(out.width) * out.height * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = out.rgb.data() + size_t(cinfo.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Reads a 24-bit uncompressed bottom-up BMP file whose sizes agree with its headers; false
// otherwise.
inline bool DecodeBmp24(const std::string& bytes, DecodedPicture& out)
{
    auto u32 = [&](size_t at)
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at)
    {
        uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || u32(10) != 54 || u32(14) != 40 ||
        u16(26) != 1 || u16(28) != 24 || u32(30) != 0)
        return false;
    const int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
    if (w <= 0 || h <= 0 || w > 65536 || h > 65536)
        return false;
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    if (u32(2) != 54 + stride * h || bytes.size() != 54 + stride * h)
        return false;
    out.width = w;
    out.height = h;
    out.rgb.assign(size_t(w) * h * 3, 0);
    for (int y = 0; y < h; ++y)
    {
        const auto* row =
            reinterpret_cast<const uint8_t*>(bytes.data()) + 54 + stride * (h - 1 - y);
        for (int x = 0; x < w; ++x)
        {
            uint8_t* d = out.rgb.data() + (size_t(y) * w + x) * 3;
            d[0] = row[x * 3 + 2];
            d[1] = row[x * 3 + 1];
            d[2] = row[x * 3];
        }
    }
    return true;
}
