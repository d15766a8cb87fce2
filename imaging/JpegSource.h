#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

// Large enough that most pictures of the web come in one read.
inline constexpr std::size_t kJpegSourceBufferSize = std::size_t{64} << 10;

// A libjpeg source over an open file descriptor, read with plain system calls in pieces of
// kJpegSourceBufferSize bytes into a buffer from the decompression's own memory, or over bytes in
// memory, handed over whole. At the end of the data both act as libjpeg's own file source: an empty
// input is an error, an input that ends early gets an end-of-image marker after a warning. Plain
// data: it lives in a frame that libjpeg's error exit may jump to.
struct SJpegSource {
    jpeg_source_mgr pub;
    // The file's descriptor, or -1 for the memory source.
    int nDescriptor;
    // Whether the file is read at nOffset, from its start whatever its own position, rather than
    // on from where it stands.
    boolean bPositioned;
    std::uint64_t nOffset;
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

// Makes source read the file open as nDescriptor for cinfo, from its start when bPositioned, else
// from where it stands; source must outlive the decompression. Allocates the buffer from cinfo's
// memory manager, whose failure is a libjpeg error.
void JpegAttachFileSource(j_decompress_ptr cinfo, SJpegSource& source, int nDescriptor, bool bPositioned);
// Makes source read the nSize bytes at pData for cinfo; both must outlive the decompression.
void JpegAttachMemorySource(j_decompress_ptr cinfo, SJpegSource& source, const unsigned char* pData,
                            std::size_t nSize);
