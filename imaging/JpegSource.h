#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// Large enough that most pictures of the web come in one read.
inline constexpr std::size_t kJpegSourceBufferSize = 64 * 1024;

// A libjpeg source over an open file, read in pieces of kJpegSourceBufferSize bytes into a buffer
// from the decompression's own memory, or over bytes in memory, handed over whole. At the end of the data
// both act as libjpeg's own file source: an empty input is an error, an input that ends early gets an
// end-of-image marker after a warning. Plain data: it lives in a frame that libjpeg's error exit may jump to.
struct SJpegSource {
    jpeg_source_mgr pub;
    // The file, or null for the memory source.
    std::FILE* pFile;
    const JOCTET* pData;
    std::size_t nSize;
    boolean bStartOfFile;
    // Set once the data has ended and an end-of-image marker was inserted.
    boolean bAtEnd;
    // Where a file is read to; null for the memory source.
    JOCTET* pBuffer;
    // The inserted end-of-image marker.
    JOCTET endMarker[2];
};

// Makes source read pFile for cinfo; source must outlive the decompression. Allocates the buffer
// from cinfo's memory manager, whose failure is a libjpeg error.
void JpegAttachFileSource(j_decompress_ptr cinfo, SJpegSource& source, std::FILE* pFile);
// Makes source read the nSize bytes at pData for cinfo; both must outlive the decompression.
void JpegAttachMemorySource(j_decompress_ptr cinfo, SJpegSource& source, const unsigned char* pData,
                            std::size_t nSize);
