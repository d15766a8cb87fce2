// Feeds arbitrary bytes to the JPEG layer as a file, the way the loader hands it a download.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "JpegLayer.h"

namespace {

// One private file per process, rewritten for every input.
const std::string& InputPath() {
    static const std::string strPath = [] {
        const char* szDir = std::getenv("TMPDIR");
        std::string strTemplate =
            std::string(szDir != nullptr && *szDir != '\0' ? szDir : "/tmp") + "/fuzz_jpeg_XXXXXX";
        const int fd = ::mkstemp(strTemplate.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        ::close(fd);
        return strTemplate;
    }();
    return strPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string& strPath = InputPath();
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr) {
        std::abort();
    }
    if (nSize > 0 && std::fwrite(pData, 1, nSize, pFile) != nSize) {
        std::abort();
    }
    std::fclose(pFile);

    SJpegHandle* hJpeg = JpegOpenFile(strPath.c_str());
    std::uint32_t nWidth = 0, nHeight = 0;
    unsigned char* pBuffer = JpegDecodeToRGB(hJpeg, nWidth, nHeight);
    JpegClose(hJpeg);
    if (pBuffer != nullptr && nWidth != 0 && nHeight != 0) {
        // Touch the last byte: the buffer must cover every row.
        volatile unsigned char last = pBuffer[std::size_t{nWidth} * nHeight * 3 - 1];
        (void)last;
    }
    JpegFreeBuffer(pBuffer);
    return 0;
}
