#include "JpegLayer.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::string Fixture(const std::string& name) {
    return std::string(KELVANE_TEST_DATA) + "/jpeg/" + name;
}

struct SFreeBuffer {
    void operator()(unsigned char* p) const { JpegFreeBuffer(p); }
};

struct SResult {
    std::unique_ptr<unsigned char, SFreeBuffer> pBuffer;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    int nError = -1;
};

SResult Decode(SJpegHandle* hJpeg) {
    SResult result;
    result.pBuffer.reset(JpegDecodeToRGB(hJpeg, result.nWidth, result.nHeight));
    result.nError = JpegGetLastError();
    JpegClose(hJpeg);
    return result;
}

// A descriptor source reads its file from the start wherever the descriptor stands, and gives what
// a decode of the file by name gives, for every fixture, good or broken; the descriptor stays open.
TEST(JpegDescriptorTest, EveryFixtureDecodesAsFromItsName) {
    int nFixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Fixture(""))) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const SResult byName = Decode(JpegOpenFile(path.c_str()));
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::lseek(fd, 0, SEEK_END);
        const SResult byDescriptor = Decode(JpegOpenDescriptor(fd));
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), ::lseek(fd, 0, SEEK_END)) << "the descriptor was moved or closed";
        ::close(fd);
        ASSERT_EQ(byDescriptor.pBuffer != nullptr, byName.pBuffer != nullptr);
        EXPECT_EQ(byDescriptor.nWidth, byName.nWidth);
        EXPECT_EQ(byDescriptor.nHeight, byName.nHeight);
        EXPECT_EQ(byDescriptor.nError, byName.nError);
        if (byName.pBuffer != nullptr) {
            const std::size_t nBytes = std::size_t{byName.nWidth} * byName.nHeight * 3;
            EXPECT_EQ(std::memcmp(byDescriptor.pBuffer.get(), byName.pBuffer.get(), nBytes), 0);
        }
        ++nFixtures;
    }
    EXPECT_GT(nFixtures, 15);
}

TEST(JpegDescriptorTest, NegativeDescriptorCannotBeOpened) {
    EXPECT_EQ(JpegOpenDescriptor(-1), nullptr);
    EXPECT_EQ(JpegGetLastError(), 2);
}

// A descriptor that cannot be read (one open for writing only) reads as an empty file.
TEST(JpegDescriptorTest, UnreadableDescriptorDecodesAsAnEmptyFile) {
    const std::string path = ::testing::TempDir() + "kelvane_jpeg_descriptor_" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const SResult result = Decode(JpegOpenDescriptor(fd));
    ::close(fd);
    ::unlink(path.c_str());
    EXPECT_EQ(result.pBuffer, nullptr);
    EXPECT_EQ(result.nError, 9);
}

} // namespace
