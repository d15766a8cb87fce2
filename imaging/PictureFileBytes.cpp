/*
 * Reads a file into a vector piece by piece, without asking for its size beforehand.
 */
#include "PictureFileBytes.h"

#include <cstdio>
#include <memory>

bool ReadPictureFile(const std::string& strPath, std::uint64_t nMaxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pFile(std::fopen(strPath.c_str(), "rb"),
                                                                std::fclose);
    if (!pFile)
        return false;
    constexpr std::size_t kPiece = 65536;
    for (;;) {
        const std::size_t nHave = bytes.size();
        // Tested before each piece, so the vector passes nMaxBytes by at most one piece before the
        // read is given up.
        if (nHave > nMaxBytes)
            return false;
        bytes.resize(nHave + kPiece);
        const std::size_t nRead = std::fread(bytes.data() + nHave, 1, kPiece, pFile.get());
        bytes.resize(nHave + nRead);
        // A short count means the end of the file or an error; ferror below tells the two apart.
        if (nRead < kPiece)
            break;
    }
    return std::ferror(pFile.get()) == 0 && bytes.size() <= nMaxBytes;
}
