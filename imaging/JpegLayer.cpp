#include "JpegLayer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "JpegConvert.h"
#include "JpegErrors.h"
#include "JpegHandle.h"
#include "JpegProgress.h"
#include "JpegSource.h"

namespace {

// Rows asked of libjpeg per call; it hands back at most one row group (up to 16 rows) at a time.
constexpr JDIMENSION kChunkRows = 16;

enum : int {
    kErrNone = 0,
    kErrMemory = 1,
    kErrOpen = 2,
    kErrRows = 3,
    kErrNullHandle = 5,
    kErrHeader = 9,
    kErrColorSpace = 28,
    kErrBadHandle = 38,
};

struct SJpegThreadRecord {
    int nLastError = kErrNone;
};
thread_local SJpegThreadRecord t_record;

void SetLastError(int nError) {
    t_record.nLastError = nError;
}

// Everything libjpeg's error exit may jump across: plain data only.
struct SJpegDecode {
    jpeg_decompress_struct cinfo;
    SJpegErrorManager err;
    SJpegProgress progress;
    SJpegSource source;
};

// The 32-bit output space whose bytes in memory make 0xffRRGGBB words: libjpeg-turbo sets the filler
// byte to 0xff.
constexpr J_COLOR_SPACE kPixelSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Where the rows of a decode go: packed R, G, B bytes, or 32-bit pixels 0xffRRGGBB.
struct SRowTarget {
    unsigned char* pOut;
    bool bPixels;
};

// The functions below call setjmp and return at once after a jump; nothing in them has a
// destructor, and nothing changed after the setjmp is read after the jump.
int ReadHeader(SJpegDecode& d, const SJpegHandle& handle, bool bPixels) {
    d.cinfo.err = JpegInitErrorManager(d.err);
    if (setjmp(d.err.jumpBack)) {
        return kErrHeader;
    }
    jpeg_CreateDecompress(&d.cinfo, JPEG_LIB_VERSION, sizeof(d.cinfo));
    d.cinfo.progress = JpegInitProgress(d.progress, handle.pbRunning);
    if (handle.nSourceKind == kJpegSourceFile) {
        JpegAttachFileSource(&d.cinfo, d.source, fileno(handle.pFile), false);
    } else if (handle.nSourceKind == kJpegSourceDescriptor) {
        JpegAttachFileSource(&d.cinfo, d.source, handle.nDescriptor, true);
    } else {
        JpegAttachMemorySource(&d.cinfo, d.source, handle.pData, handle.nSize);
    }
    jpeg_read_header(&d.cinfo, TRUE);
    // libjpeg converts colour and gray files to 32-bit pixels itself, with the arithmetic of its
    // R, G, B output; CMYK and other files keep their own samples.
    const J_COLOR_SPACE fileSpace = d.cinfo.jpeg_color_space;
    const int nComponents = d.cinfo.num_components;
    if (bPixels && (((fileSpace == JCS_YCbCr || fileSpace == JCS_RGB) && nComponents == 3) ||
                    (fileSpace == JCS_GRAYSCALE && nComponents == 1))) {
        d.cinfo.out_color_space = kPixelSpace;
    }
    jpeg_calc_output_dimensions(&d.cinfo);
    return kErrNone;
}

int StartDecompress(SJpegDecode& d) {
    if (setjmp(d.err.jumpBack)) {
        return kErrHeader;
    }
    jpeg_start_decompress(&d.cinfo);
    return kErrNone;
}

// Where libjpeg writes row y: straight into the output where the samples need no conversion or
// are converted in place, else into the chunk.
unsigned char* RowFor(const jpeg_decompress_struct& cinfo, const SRowTarget& target, unsigned char* pChunk,
                      JDIMENSION y, JDIMENSION i) {
    const std::size_t nWidth = cinfo.output_width;
    if (target.bPixels) {
        unsigned char* pRow = target.pOut + y * nWidth * 4;
        return cinfo.output_components == 4 ? pRow : pChunk + i * nWidth * cinfo.output_components;
    }
    unsigned char* pRow = target.pOut + y * nWidth * 3;
    switch (cinfo.output_components) {
    case 3:
        return pRow;
    case 1:
        // Gray rows go into the last third of their output row and are spread out from there.
        return pRow + nWidth * 2;
    default:
        return pChunk + i * nWidth * cinfo.output_components;
    }
}

// Makes output row y of what libjpeg wrote for it at pRow; rows of a component count without a rule
// stay black.
void ConvertRow(const jpeg_decompress_struct& cinfo, const SRowTarget& target, const unsigned char* pRow,
                JDIMENSION y, bool bCmykFile) {
    const std::uint32_t nWidth = cinfo.output_width;
    if (target.bPixels) {
        unsigned char* pOut = target.pOut + std::size_t{y} * nWidth * 4;
        switch (cinfo.output_components) {
        case 4:
            JpegCmykToPixelsInPlace(pOut, nWidth);
            break;
        case 3:
            JpegRgbToPixels(pRow, pOut, nWidth);
            break;
        case 1:
            JpegGrayToPixels(pRow, pOut, nWidth);
            break;
        default:
            JpegFillBlackPixels(pOut, nWidth);
            break;
        }
        return;
    }
    unsigned char* pOut = target.pOut + std::size_t{y} * nWidth * 3;
    switch (cinfo.output_components) {
    case 1:
        JpegExpandGrayInPlace(pOut, nWidth);
        break;
    case 4:
        JpegConvertRow(pRow, pOut, nWidth, 4, bCmykFile);
        break;
    default:
        std::memset(pOut, 0, std::size_t{nWidth} * 3);
        break;
    }
}

// Reads every row into the target; pChunk holds kChunkRows decoded rows for outputs that are not
// converted in place.
int ReadRows(SJpegDecode& d, const SRowTarget& target, unsigned char* pChunk) {
    if (setjmp(d.err.jumpBack)) {
        return kErrRows;
    }
    jpeg_decompress_struct& cinfo = d.cinfo;
    const bool bCmykFile = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cinfo.output_components == 4 && !bCmykFile && cinfo.out_color_space != kPixelSpace) {
        return kErrColorSpace;
    }
    const bool bConverted =
        target.bPixels ? cinfo.out_color_space != kPixelSpace : cinfo.output_components != 3;
    JSAMPROW rows[kChunkRows];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION nFirst = cinfo.output_scanline;
        const JDIMENSION nWant = std::min(cinfo.output_height - nFirst, kChunkRows);
        for (JDIMENSION i = 0; i < nWant; ++i) {
            rows[i] = RowFor(cinfo, target, pChunk, nFirst + i, i);
        }
        const JDIMENSION nGot = jpeg_read_scanlines(&cinfo, rows, nWant);
        if (nGot == 0) {
            return kErrRows;
        }
        for (JDIMENSION i = 0; bConverted && i < nGot; ++i) {
            ConvertRow(cinfo, target, rows[i], nFirst + i, bCmykFile);
        }
    }
    return kErrNone;
}

int FinishDecompress(SJpegDecode& d) {
    if (setjmp(d.err.jumpBack)) {
        return kErrRows;
    }
    jpeg_finish_decompress(&d.cinfo);
    return kErrNone;
}

// Rows a decode never reached are black: a libjpeg error leaves the rows of the call it broke off
// unwritten, since it decodes a row group before it hands out any of its rows.
void BlackenRowsFrom(const jpeg_decompress_struct& cinfo, const SRowTarget& target) {
    const std::size_t nFirst = std::min(cinfo.output_scanline, cinfo.output_height);
    const std::size_t nPixels = (std::size_t{cinfo.output_height} - nFirst) * cinfo.output_width;
    if (target.bPixels) {
        JpegFillBlackPixels(target.pOut + nFirst * cinfo.output_width * 4, nPixels);
    } else {
        std::memset(target.pOut + nFirst * cinfo.output_width * 3, 0, nPixels * 3);
    }
}

// Where a decode's output comes from: the layer's own R, G, B buffer, or a caller's 32-bit one.
struct SOutputRequest {
    JpegPixelBufferFn pfnPixels; // null for R, G, B
    void* pContext;
};

// Runs the decode on d; the caller destroys the decompression object whatever happens. The result
// is the output buffer, null on failure (a caller's buffer is then not to be shown).
unsigned char* Decode(SJpegDecode& d, const SJpegHandle& handle, const SOutputRequest& request,
                      std::uint32_t& nWidth, std::uint32_t& nHeight) {
    const bool bPixels = request.pfnPixels != nullptr;
    if (int nError = ReadHeader(d, handle, bPixels); nError != kErrNone) {
        SetLastError(nError);
        return nullptr;
    }
    const std::uint64_t nPixels = std::uint64_t{d.cinfo.output_width} * d.cinfo.output_height;
    // Refused before libjpeg allocates for it; the sizes are reported as for any picture too large.
    if (nPixels > handle.nMaxPixels) {
        nWidth = d.cinfo.output_width;
        nHeight = d.cinfo.output_height;
        SetLastError(kErrMemory);
        return nullptr;
    }
    // A picture that cannot be started leaves the sizes as they were.
    if (int nError = StartDecompress(d); nError != kErrNone) {
        SetLastError(nError);
        return nullptr;
    }
    const int nComponents = d.cinfo.output_components;
    const bool bInPlace = bPixels ? nComponents == 4 : (nComponents == 3 || nComponents == 1);
    std::unique_ptr<unsigned char[]> pChunk;
    if (!bInPlace) {
        pChunk.reset(
            new (std::nothrow) unsigned char[std::size_t{d.cinfo.output_width} * nComponents * kChunkRows]);
        if (!pChunk) {
            SetLastError(kErrMemory);
            return nullptr;
        }
    }
    nWidth = d.cinfo.output_width;
    nHeight = d.cinfo.output_height;
    // Every row is written below, so the buffer is not cleared first.
    const SRowTarget target{
        bPixels ? reinterpret_cast<unsigned char*>(request.pfnPixels(request.pContext, nWidth, nHeight))
                : static_cast<unsigned char*>(std::malloc(nPixels * 3)),
        bPixels};
    if (target.pOut == nullptr) {
        SetLastError(kErrMemory);
        return nullptr;
    }
    int nError = ReadRows(d, target, pChunk.get());
    // A stopped decode gives no picture: the rows read so far are not wanted.
    if (d.progress.bStopped) {
        if (!bPixels) {
            std::free(target.pOut);
        }
        SetLastError(kErrRows);
        return nullptr;
    }
    BlackenRowsFrom(d.cinfo, target);
    if (nError != kErrRows) {
        // After a libjpeg error the object is only fit to be destroyed.
        const int nFinish = FinishDecompress(d);
        if (nError == kErrNone) {
            nError = nFinish;
        }
    }
    SetLastError(nError);
    return target.pOut;
}

bool IsValid(const SJpegHandle* hJpeg) {
    if (hJpeg->nTag1 != kJpegHandleTag1 || hJpeg->nTag2 != kJpegHandleTag2) {
        return false;
    }
    return (hJpeg->nSourceKind == kJpegSourceFile && hJpeg->pFile != nullptr) ||
           (hJpeg->nSourceKind == kJpegSourceMemory && hJpeg->pData != nullptr) ||
           (hJpeg->nSourceKind == kJpegSourceDescriptor && hJpeg->nDescriptor >= 0);
}

SJpegHandle* NewHandle(std::int32_t nSourceKind) {
    auto* hJpeg = static_cast<SJpegHandle*>(std::calloc(1, sizeof(SJpegHandle)));
    if (hJpeg == nullptr) {
        SetLastError(kErrMemory);
        return nullptr;
    }
    hJpeg->nTag1 = kJpegHandleTag1;
    hJpeg->nTag2 = kJpegHandleTag2;
    hJpeg->nSourceKind = nSourceKind;
    hJpeg->nMaxPixels = kMaxPicturePixels;
    hJpeg->nDescriptor = -1;
    return hJpeg;
}

} // namespace

SJpegHandle* JpegOpenFile(const char* szPath) {
    if (szPath == nullptr || szPath[0] == '\0') {
        SetLastError(kErrOpen);
        return nullptr;
    }
    SJpegHandle* hJpeg = NewHandle(kJpegSourceFile);
    if (hJpeg == nullptr) {
        return nullptr;
    }
    hJpeg->pFile = std::fopen(szPath, "rb");
    if (hJpeg->pFile == nullptr) {
        std::free(hJpeg);
        SetLastError(kErrOpen);
        return nullptr;
    }
    // The source reads the file's descriptor itself; a stream buffer would never be used.
    std::setvbuf(hJpeg->pFile, nullptr, _IONBF, 0);
    SetLastError(kErrNone);
    return hJpeg;
}

SJpegHandle* JpegOpenMemory(const unsigned char* pData, std::size_t nSize) {
    if (pData == nullptr) {
        SetLastError(kErrOpen);
        return nullptr;
    }
    SJpegHandle* hJpeg = NewHandle(kJpegSourceMemory);
    if (hJpeg == nullptr) {
        return nullptr;
    }
    hJpeg->pData = pData;
    hJpeg->nSize = nSize;
    SetLastError(kErrNone);
    return hJpeg;
}

SJpegHandle* JpegOpenDescriptor(int nDescriptor) {
    if (nDescriptor < 0) {
        SetLastError(kErrOpen);
        return nullptr;
    }
    SJpegHandle* hJpeg = NewHandle(kJpegSourceDescriptor);
    if (hJpeg == nullptr) {
        return nullptr;
    }
    hJpeg->nDescriptor = nDescriptor;
    SetLastError(kErrNone);
    return hJpeg;
}

void JpegSetMaxPixels(SJpegHandle* hJpeg, std::uint64_t nMaxPixels) {
    if (hJpeg == nullptr) {
        SetLastError(kErrNullHandle);
        return;
    }
    hJpeg->nMaxPixels = std::min(nMaxPixels, kMaxPicturePixels);
}

void JpegSetRunFlag(SJpegHandle* hJpeg, const std::atomic<bool>* pbRunning) {
    if (hJpeg == nullptr) {
        SetLastError(kErrNullHandle);
        return;
    }
    hJpeg->pbRunning = pbRunning;
}

unsigned char* JpegDecodeToRGB(SJpegHandle* hJpeg, std::uint32_t& nWidth, std::uint32_t& nHeight) {
    if (hJpeg == nullptr) {
        SetLastError(kErrNullHandle);
        return nullptr;
    }
    if (!IsValid(hJpeg)) {
        SetLastError(kErrBadHandle);
        return nullptr;
    }
    SJpegDecode decode{};
    unsigned char* pOut = Decode(decode, *hJpeg, SOutputRequest{nullptr, nullptr}, nWidth, nHeight);
    jpeg_destroy_decompress(&decode.cinfo);
    return pOut;
}

bool JpegDecodeToPixels(SJpegHandle* hJpeg, JpegPixelBufferFn pfnBuffer, void* pContext,
                        std::uint32_t& nWidth, std::uint32_t& nHeight) {
    if (hJpeg == nullptr) {
        SetLastError(kErrNullHandle);
        return false;
    }
    if (!IsValid(hJpeg) || pfnBuffer == nullptr) {
        SetLastError(kErrBadHandle);
        return false;
    }
    SJpegDecode decode{};
    const bool bDecoded =
        Decode(decode, *hJpeg, SOutputRequest{pfnBuffer, pContext}, nWidth, nHeight) != nullptr;
    jpeg_destroy_decompress(&decode.cinfo);
    return bDecoded;
}

void JpegClose(SJpegHandle* hJpeg) {
    if (hJpeg == nullptr) {
        SetLastError(kErrNullHandle);
        return;
    }
    if (hJpeg->pFile != nullptr) {
        std::fclose(hJpeg->pFile);
    }
    std::free(hJpeg);
}

int JpegGetLastError() {
    return t_record.nLastError;
}

const char* JpegErrorText(int nError) {
    switch (nError) {
    case kErrNone:
        return "no error";
    case kErrMemory:
        return "out of memory, or a picture too large";
    case kErrOpen:
        return "the file cannot be opened";
    case kErrRows:
        return "libjpeg error while reading rows or finishing";
    case kErrNullHandle:
        return "null handle";
    case kErrHeader:
        return "libjpeg error while reading the header or starting";
    case kErrColorSpace:
        return "four components that are neither CMYK nor YCCK";
    case kErrBadHandle:
        return "handle not valid";
    default:
        return "unknown error";
    }
}

void JpegFreeBuffer(unsigned char* pBuffer) {
    std::free(pBuffer);
}
