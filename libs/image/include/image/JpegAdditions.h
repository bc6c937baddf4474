// Additions around the JPEG library: a process-wide JPEG header buffer, and a colour conversion
// from packed YUV 4:2:2 rows to the library's full-width component planes.
#pragma once

#include "win/WinTypes.h"

#include <cstdio>

#include <jpeglib.h>

// Bytes of the JPEG header buffer.
constexpr size_t JPEG_HEADER_BYTES = 622;

// Allocates the header buffer when there is none.
void JpegHeaderAlloc();
// Frees the header buffer (nothing when there is none).
void JpegHeaderFree();
// Allocates the buffer when needed and reads JPEG_HEADER_BYTES from the stream into it. TRUE only
// when that many were read; a short read keeps what came.
bool JpegHeaderRead(FILE* pStream);
// The header buffer, or null when there is none.
const BYTE* JpegHeaderBuffer();
// TRUE: packed input is Y0 U Y1 V (the default); FALSE: U Y0 V Y1.
void JC_YDataIsEvenIndex(bool bEven);

// The library's colour-conversion step for packed YUV 4:2:2 input: writes output row
// (output_row + i) of planes 0, 1 and 2 for each of num_rows input rows. Each pixel pair's
// chrominance is repeated for both pixels; an odd width writes its last pair whole, so the
// planes must be one pixel wider than the image then.
void yuv422_packed_convert(j_compress_ptr cinfo, JSAMPARRAY input_buf, JSAMPIMAGE output_buf,
                           JDIMENSION output_row, int num_rows);
