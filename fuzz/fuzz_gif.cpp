// Feeds arbitrary bytes to the GIF decoder through a file, as the picture loader does.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GIFDecoder.h"

namespace {

// One private file for the whole run, rewritten for every input and removed at exit.
struct CFuzzFile {
    CFuzzFile() {
        const char* pDir = std::getenv("TMPDIR");
        strPath = std::string(pDir != nullptr && *pDir != '\0' ? pDir : "/tmp") + "/fuzz_gif-XXXXXX";
        nDescriptor = ::mkstemp(strPath.data());
        if (nDescriptor < 0) {
            std::abort();
        }
    }
    ~CFuzzFile() {
        ::close(nDescriptor);
        ::unlink(strPath.c_str());
    }
    void Write(const std::uint8_t* pData, std::size_t nSize) const {
        if (::ftruncate(nDescriptor, 0) != 0 || ::lseek(nDescriptor, 0, SEEK_SET) != 0) {
            std::abort();
        }
        while (nSize > 0) {
            const ssize_t nWritten = ::write(nDescriptor, pData, nSize);
            if (nWritten <= 0) {
                std::abort();
            }
            pData += nWritten;
            nSize -= static_cast<std::size_t>(nWritten);
        }
    }
    std::string strPath;
    int nDescriptor = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static const CFuzzFile file;
    file.Write(pData, nSize);
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::unique_ptr<unsigned char[]> pPixels = decoder.GIFRead(file.strPath, nWidth, nHeight);
    if (pPixels) {
        if (nWidth == 0 || nHeight == 0 || std::uint64_t{nWidth} * nHeight > CGIFDecoder::kMaxPixels) {
            std::abort();
        }
        // Every byte of the buffer must have been written: touch the last one.
        volatile unsigned char nLast = pPixels[std::size_t{nWidth} * nHeight * 3 - 1];
        (void)nLast;
    } else if (decoder.m_strError.empty() || decoder.m_strError == "No Error" || nWidth != 0 ||
               nHeight != 0) {
        std::abort();
    }
    return 0;
}
