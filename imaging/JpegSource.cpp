#include "JpegSource.h"

#include <jerror.h>

namespace {

SJpegFileSource& SourceOf(j_decompress_ptr cinfo) {
    return *reinterpret_cast<SJpegFileSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
    SourceOf(cinfo).bStartOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    SJpegFileSource& source = SourceOf(cinfo);
    std::size_t nBytes = std::fread(source.buffer, 1, kJpegSourceBufferSize, source.pFile);
    if (nBytes == 0) {
        if (source.bStartOfFile) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the decoder finish what it has.
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        nBytes = 2;
    }
    source.pub.next_input_byte = source.buffer;
    source.pub.bytes_in_buffer = nBytes;
    source.bStartOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long nBytes) {
    if (nBytes <= 0) {
        return;
    }
    SJpegFileSource& source = SourceOf(cinfo);
    std::size_t nSkip = static_cast<std::size_t>(nBytes);
    while (nSkip > source.pub.bytes_in_buffer) {
        nSkip -= source.pub.bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    source.pub.next_input_byte += nSkip;
    source.pub.bytes_in_buffer -= nSkip;
}

void TermSource(j_decompress_ptr) {}

} // namespace

void JpegAttachFileSource(j_decompress_ptr cinfo, SJpegFileSource& source, std::FILE* pFile) {
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.pFile = pFile;
    source.bStartOfFile = TRUE;
    cinfo->src = &source.pub;
}
