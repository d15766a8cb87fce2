#include "JpegLayer.h"

#include <algorithm>
#include <cstdlib>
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

// The functions below call setjmp and return at once after a jump; nothing in them has a
// destructor, and nothing changed after the setjmp is read after the jump.
int ReadHeader(SJpegDecode& d, const SJpegHandle& handle) {
    d.cinfo.err = JpegInitErrorManager(d.err);
    if (setjmp(d.err.jumpBack)) {
        return kErrHeader;
    }
    jpeg_CreateDecompress(&d.cinfo, JPEG_LIB_VERSION, sizeof(d.cinfo));
    d.cinfo.progress = JpegInitProgress(d.progress, handle.pbRunning);
    if (handle.nSourceKind == kJpegSourceFile) {
        JpegAttachFileSource(&d.cinfo, d.source, handle.pFile);
    } else {
        JpegAttachMemorySource(&d.cinfo, d.source, handle.pData, handle.nSize);
    }
    jpeg_read_header(&d.cinfo, TRUE);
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

// Reads every row into pOut (packed R, G, B); pChunk holds kChunkRows decoded rows for outputs that
// need converting.
int ReadRows(SJpegDecode& d, unsigned char* pOut, unsigned char* pChunk) {
    if (setjmp(d.err.jumpBack)) {
        return kErrRows;
    }
    jpeg_decompress_struct& cinfo = d.cinfo;
    const std::size_t nOutStride = std::size_t{cinfo.output_width} * 3;
    const std::size_t nChunkStride = std::size_t{cinfo.output_width} * cinfo.output_components;
    const bool bCmykFile = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cinfo.output_components == 4 && !bCmykFile) {
        return kErrColorSpace;
    }
    // Three-component rows are already R, G, B: libjpeg writes them straight into place. Gray rows
    // go into the last third of their output row and are spread out from there.
    const bool bDirect = cinfo.output_components == 3;
    const bool bGray = cinfo.output_components == 1;
    const std::size_t nGrayOffset = std::size_t{cinfo.output_width} * 2;
    JSAMPROW rows[kChunkRows];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION nFirst = cinfo.output_scanline;
        JDIMENSION nWant = cinfo.output_height - nFirst;
        if (nWant > kChunkRows) {
            nWant = kChunkRows;
        }
        for (JDIMENSION i = 0; i < nWant; ++i) {
            unsigned char* pRow = pOut + (nFirst + i) * nOutStride;
            rows[i] = bDirect ? pRow : bGray ? pRow + nGrayOffset : pChunk + i * nChunkStride;
        }
        const JDIMENSION nGot = jpeg_read_scanlines(&cinfo, rows, nWant);
        if (nGot == 0) {
            return kErrRows;
        }
        if (bGray) {
            for (JDIMENSION i = 0; i < nGot; ++i) {
                JpegExpandGrayInPlace(pOut + (nFirst + i) * nOutStride, cinfo.output_width);
            }
        } else if (!bDirect) {
            for (JDIMENSION i = 0; i < nGot; ++i) {
                JpegConvertRow(rows[i], pOut + (nFirst + i) * nOutStride, cinfo.output_width,
                               cinfo.output_components, bCmykFile);
            }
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

unsigned char* AllocBuffer(std::size_t nBytes) {
    return static_cast<unsigned char*>(std::calloc(nBytes, 1));
}

// Runs the decode on d; the caller destroys the decompression object whatever happens.
unsigned char* Decode(SJpegDecode& d, const SJpegHandle& handle, std::uint32_t& nWidth,
                      std::uint32_t& nHeight) {
    if (int nError = ReadHeader(d, handle); nError != kErrNone) {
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
    std::unique_ptr<unsigned char[]> pChunk;
    if (nComponents != 3 && nComponents != 1) {
        pChunk.reset(
            new (std::nothrow) unsigned char[std::size_t{d.cinfo.output_width} * nComponents * kChunkRows]);
        if (!pChunk) {
            SetLastError(kErrMemory);
            return nullptr;
        }
    }
    nWidth = d.cinfo.output_width;
    nHeight = d.cinfo.output_height;
    unsigned char* pOut = AllocBuffer(nPixels * 3);
    if (pOut == nullptr) {
        SetLastError(kErrMemory);
        return nullptr;
    }
    int nError = ReadRows(d, pOut, pChunk.get());
    // A stopped decode gives no picture: the rows read so far are not wanted.
    if (d.progress.bStopped) {
        std::free(pOut);
        SetLastError(kErrRows);
        return nullptr;
    }
    if (nError != kErrRows) {
        // After a libjpeg error the object is only fit to be destroyed.
        const int nFinish = FinishDecompress(d);
        if (nError == kErrNone) {
            nError = nFinish;
        }
    }
    SetLastError(nError);
    return pOut;
}

bool IsValid(const SJpegHandle* hJpeg) {
    if (hJpeg->nTag1 != kJpegHandleTag1 || hJpeg->nTag2 != kJpegHandleTag2) {
        return false;
    }
    return (hJpeg->nSourceKind == kJpegSourceFile && hJpeg->pFile != nullptr) ||
           (hJpeg->nSourceKind == kJpegSourceMemory && hJpeg->pData != nullptr);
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
    // The source reads whole 4096-byte pieces itself; a stream buffer would only add a copy.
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
    unsigned char* pOut = Decode(decode, *hJpeg, nWidth, nHeight);
    jpeg_destroy_decompress(&decode.cinfo);
    return pOut;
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
