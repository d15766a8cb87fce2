#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

inline constexpr std::size_t kJpegSourceBufferSize = 4096;

// A libjpeg source over an open file, read in 4096-byte pieces, or over bytes in memory, handed over
// whole. At the end of the data both act as libjpeg's own file source: an empty input is an error, an
// input that ends early gets an end-of-image marker after a warning. Plain data: it lives in a frame
// that libjpeg's error exit may jump to.
struct SJpegSource {
    jpeg_source_mgr pub;
    // The file, or null for the memory source.
    std::FILE* pFile;
    const JOCTET* pData;
    std::size_t nSize;
    boolean bStartOfFile;
    // Set once the data has ended and an end-of-image marker was inserted.
    boolean bAtEnd;
    JOCTET buffer[kJpegSourceBufferSize];
};

// Makes source read pFile for cinfo; source must outlive the decompression.
void JpegAttachFileSource(j_decompress_ptr cinfo, SJpegSource& source, std::FILE* pFile);
// Makes source read the nSize bytes at pData for cinfo; both must outlive the decompression.
void JpegAttachMemorySource(j_decompress_ptr cinfo, SJpegSource& source, const unsigned char* pData,
                            std::size_t nSize);
