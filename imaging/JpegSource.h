#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

inline constexpr std::size_t kJpegSourceBufferSize = 4096;

// A libjpeg source over an open file, read in 4096-byte pieces. At the end of the file it acts as
// libjpeg's own file source: an empty file is an error, a file that ends early gets an end-of-image
// marker after a warning. Plain data: it lives in a frame that libjpeg's error exit may jump to.
struct SJpegFileSource {
    jpeg_source_mgr pub;
    std::FILE* pFile;
    boolean bStartOfFile;
    JOCTET buffer[kJpegSourceBufferSize];
};

// Makes source read pFile for cinfo; source must outlive the decompression.
void JpegAttachFileSource(j_decompress_ptr cinfo, SJpegFileSource& source, std::FILE* pFile);
