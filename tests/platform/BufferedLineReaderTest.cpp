/*
 * Checks how lines are cut from a byte stream, through CMemoryReader for text in memory and
 * CFileReader for files. AllLines drains either one through their common CLineSource interface.
 * The table runs each body with several buffer sizes, since the result must not depend on where a
 * buffer ends. Further tests cover the length limit, mixing ReadLine with Read, and opening files.
 */
#include "FileReader.h"
#include "MemoryReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AllLines(CLineSource& source) {
    std::vector<std::string> lines;
    std::string line;
    // A false return means the end of the data, not an empty line; empty lines come back as true
    // with an empty string.
    while (source.ReadLine(line))
        lines.push_back(line);
    return lines;
}

struct LineCase {
    const char* name;
    std::string body;
    std::vector<std::string> lines;
};

class LineSplittingTest : public ::testing::TestWithParam<LineCase> {};

// Every buffer size, so that line ends, CRs and pieces fall on buffer edges.
TEST_P(LineSplittingTest, SameLinesWhateverTheBufferSize) {
    // Size 1 puts every byte on a buffer edge, while 16384 takes each table body whole.
    for (std::size_t nBuffer : {1u, 2u, 3u, 7u, 16384u}) {
        CMemoryReader reader(GetParam().body, nBuffer);
        EXPECT_EQ(AllLines(reader), GetParam().lines) << "buffer " << nBuffer;
    }
}

// LF alone ends a line and CRs are dropped wherever they stand. In the cr_anywhere row, the bytes
// up to the LF give "a", and the single CR after it still counts as a last line, which is empty.
// With nothing after the final LF there is no such extra line.
const LineCase kLineCases[] = {
    {"empty_body", "", {}},
    {"one_lf", "\n", {""}},
    {"last_line_without_lf", "a\nb", {"a", "b"}},
    {"no_empty_line_after_final_lf", "a\nb\n", {"a", "b"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"cr_alone_does_not_end_a_line", "a\rb\rc", {"abc"}},
    {"cr_anywhere", "\r\ra\r\r\n\r", {"a", ""}},
    {"empty_lines", "\n\n\n", {"", "", ""}},
};

INSTANTIATE_TEST_SUITE_P(Table, LineSplittingTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BufferedLineReaderTest, OverlongLineComesInPieces) {
    const std::size_t nMax = CBufferedLineReader::kMaxLineLength;
    // Two full pieces and 5 bytes more: the reader returns nMax, nMax and 5 characters, then
    // "end". Nothing marks a piece as unfinished, so a caller sees the pieces as separate lines.
    std::string body(nMax * 2 + 5, 'x');
    body += "\nend\n";
    CMemoryReader reader(body);
    const auto lines = AllLines(reader);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), nMax);
    EXPECT_EQ(lines[1].size(), nMax);
    EXPECT_EQ(lines[2], "xxxxx");
    EXPECT_EQ(lines[3], "end");
}

TEST(BufferedLineReaderTest, LineOfExactlyTheMaximumIsOneLine) {
    const std::size_t nMax = CBufferedLineReader::kMaxLineLength;
    std::string body(nMax, 'y');
    // The CR comes when the line is already full. It must neither count towards the length nor
    // split off an empty piece before the LF.
    body += "\r\nz";
    CMemoryReader reader(body, 4096);
    const auto lines = AllLines(reader);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), nMax);
    EXPECT_EQ(lines[1], "z");
}

TEST(BufferedLineReaderTest, BytesAndLinesShareOneStream) {
    // The buffer of 4 is shorter than "head" with its LF, so bytes after the line can already be
    // buffered when Read takes over. Read has to deliver those first or the start of ABCDEFGH
    // would be lost.
    CMemoryReader reader("head\nABCDEFGH", 4);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "head");
    char bytes[16] = {};
    std::string rest;
    // Read may give fewer bytes than asked for, so only 0 ends the loop.
    for (std::size_t n; (n = reader.Read(bytes, 3)) != 0;)
        rest.append(bytes, n);
    EXPECT_EQ(rest, "ABCDEFGH");
    EXPECT_EQ(reader.Read(bytes, 3), 0u);
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(FileReaderTest, ReadsAFileLineByLine) {
    const std::string path = ::testing::TempDir() + "file_reader_lines.txt";
    {
        // Binary mode keeps the CR and LF bytes as written, and the block closes the stream so
        // that the data is in the file before the reader opens it.
        std::ofstream out(path, std::ios::binary);
        out << "one\r\ntwo\nthree";
    }
    CFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(AllLines(reader), (std::vector<std::string>{"one", "two", "three"}));
    std::remove(path.c_str());
}

TEST(FileReaderTest, MissingFileFailsToOpen) {
    CFileReader reader;
    EXPECT_FALSE(reader.Open(::testing::TempDir() + "no/such/file"));
}

} // namespace
