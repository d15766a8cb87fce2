#include "JpegSource.h"

#include <cerrno>

#include <jerror.h>
#include <unistd.h>

namespace {

SJpegSource& SourceOf(j_decompress_ptr cinfo) {
    return *reinterpret_cast<SJpegSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
    SourceOf(cinfo).bStartOfFile = TRUE;
}

// Up to a buffer of the file, in one call: a short read is not followed by another that would only
// find the end. A failed read ends the input as its end does.
std::size_t ReadPiece(SJpegSource& source) {
    for (;;) {
        const ssize_t nRead = source.bPositioned
                                  ? ::pread(source.nDescriptor, source.pBuffer, kJpegSourceBufferSize,
                                            static_cast<off_t>(source.nOffset))
                                  : ::read(source.nDescriptor, source.pBuffer, kJpegSourceBufferSize);
        if (nRead >= 0) {
            source.nOffset += static_cast<std::uint64_t>(nRead);
            return static_cast<std::size_t>(nRead);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

// The next piece of the input: up to a buffer of the file, or all of the memory at the first call.
std::size_t NextPiece(SJpegSource& source) {
    if (source.nDescriptor >= 0) {
        source.pub.next_input_byte = source.pBuffer;
        return ReadPiece(source);
    }
    const std::size_t nBytes = source.nSize;
    source.pub.next_input_byte = source.pData;
    source.nSize = 0;
    return nBytes;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    SJpegSource& source = SourceOf(cinfo);
    std::size_t nBytes = NextPiece(source);
    if (nBytes == 0) {
        if (source.bStartOfFile) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the decoder finish what it has.
        source.endMarker[0] = 0xFF;
        source.endMarker[1] = JPEG_EOI;
        source.pub.next_input_byte = source.endMarker;
        source.bAtEnd = TRUE;
        nBytes = 2;
    }
    source.pub.bytes_in_buffer = nBytes;
    source.bStartOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long nBytes) {
    if (nBytes <= 0) {
        return;
    }
    SJpegSource& source = SourceOf(cinfo);
    std::size_t nSkip = static_cast<std::size_t>(nBytes);
    while (nSkip > source.pub.bytes_in_buffer) {
        nSkip -= source.pub.bytes_in_buffer;
        FillInputBuffer(cinfo);
        // Past the end there is only the inserted end-of-image marker, however far the skip reaches:
        // leave it to be read rather than inserting it again for every two bytes skipped.
        if (source.bAtEnd) {
            return;
        }
    }
    source.pub.next_input_byte += nSkip;
    source.pub.bytes_in_buffer -= nSkip;
}

void TermSource(j_decompress_ptr) {}

void Attach(j_decompress_ptr cinfo, SJpegSource& source) {
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.bStartOfFile = TRUE;
    source.bAtEnd = FALSE;
    cinfo->src = &source.pub;
}

} // namespace

void JpegAttachFileSource(j_decompress_ptr cinfo, SJpegSource& source, int nDescriptor, bool bPositioned) {
    source.pBuffer = static_cast<JOCTET*>((*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                     JPOOL_PERMANENT, kJpegSourceBufferSize));
    source.nDescriptor = nDescriptor;
    source.bPositioned = bPositioned ? TRUE : FALSE;
    source.nOffset = 0;
    source.pData = nullptr;
    source.nSize = 0;
    Attach(cinfo, source);
}

void JpegAttachMemorySource(j_decompress_ptr cinfo, SJpegSource& source, const unsigned char* pData,
                            std::size_t nSize) {
    source.pBuffer = nullptr;
    source.nDescriptor = -1;
    source.bPositioned = FALSE;
    source.nOffset = 0;
    source.pData = pData;
    source.nSize = pData != nullptr ? nSize : 0;
    Attach(cinfo, source);
}
