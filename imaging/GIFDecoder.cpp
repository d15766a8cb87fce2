#include "GIFDecoder.h"

#include <cstring>
#include <mutex>
#include <new>

#include "GIFCodeReader.h"
#include "GIFFile.h"
#include "GIFLzwExpander.h"
#include "GIFPalette.h"
#include "GIFPixelWriter.h"
#include "GIFScreen.h"

namespace {
// The global colour table outlives each decode: a file without one uses the last one read.
std::mutex g_globalTableMutex;
CGIFPalette g_globalTable;

// Stores the entries a file's global table gave and returns the table now in force.
CGIFPalette UpdateGlobalTable(const CGIFPalette& read, int nRead) {
    const std::size_t nCount = static_cast<std::size_t>(nRead);
    std::lock_guard lock(g_globalTableMutex);
    std::memcpy(g_globalTable.aRed.data(), read.aRed.data(), nCount);
    std::memcpy(g_globalTable.aGreen.data(), read.aGreen.data(), nCount);
    std::memcpy(g_globalTable.aBlue.data(), read.aBlue.data(), nCount);
    return g_globalTable;
}

CGIFPalette CurrentGlobalTable() {
    std::lock_guard lock(g_globalTableMutex);
    return g_globalTable;
}

} // namespace

CGIFDecoder::CGIFDecoder() : m_strError("No Error") {}

CGIFDecoder::CGIFDecoder(std::uint64_t nMaxPixels) : m_strError("No Error"), m_nMaxPixels(nMaxPixels) {}

CGIFDecoder::~CGIFDecoder() = default;

bool CGIFDecoder::ReadPalette(CGIFFile& file, int nEntries, CGIFPalette& table, int& nRead) {
    for (nRead = 0; nRead < nEntries; ++nRead) {
        std::uint8_t aRGB[3];
        if (!file.Read(aRGB, 3)) {
            return false;
        }
        const std::size_t i = static_cast<std::size_t>(nRead);
        table.aRed[i] = aRGB[0];
        table.aGreen[i] = aRGB[1];
        table.aBlue[i] = aRGB[2];
    }
    return true;
}

bool CGIFDecoder::DecodeImageData(CGIFFile& file, unsigned char* pBuffer, std::uint32_t nWidth,
                                  std::uint32_t nHeight, const CGIFPalette& table, bool bInterlaced,
                                  CGIFLzwExpander& expander, std::uint8_t* pRowBuffer) {
    const int nMinCodeSize = file.ReadByte();
    if (nMinCodeSize < 0) {
        return false;
    }
    CGIFPixelWriter writer(pBuffer, nWidth, nHeight, bInterlaced, table, pRowBuffer);
    CGIFCodeReader reader(file);
    expander.DecodeImage(reader, nMinCodeSize, writer);
    writer.Finish();
    return true;
}

std::unique_ptr<unsigned char[]> CGIFDecoder::GIFRead(std::string strPath, std::uint32_t& nWidth,
                                                      std::uint32_t& nHeight) {
    if (strPath.empty()) {
        m_strError = "No Name Given";
        return nullptr;
    }
    CGIFFile file;
    if (!file.Open(strPath)) {
        m_strError = "Cant open GIF :\n" + strPath;
        return nullptr;
    }
    return Decode(file, strPath, nWidth, nHeight);
}

std::unique_ptr<unsigned char[]> CGIFDecoder::GIFReadMemory(std::span<const std::uint8_t> bytes,
                                                            const std::string& strName, std::uint32_t& nWidth,
                                                            std::uint32_t& nHeight) {
    CGIFFile file;
    file.OpenMemory(bytes.data(), bytes.size());
    return Decode(file, strName, nWidth, nHeight);
}

std::unique_ptr<unsigned char[]> CGIFDecoder::Decode(CGIFFile& file, const std::string& strName,
                                                     std::uint32_t& nWidth, std::uint32_t& nHeight) {
    // Header: "GIF" then the version, "87a" or "89a".
    std::uint8_t aMagic[6];
    if (!file.Read(aMagic, sizeof aMagic)) {
        m_strError = "Error reading GIF Magic #\n" + strName;
        return nullptr;
    }
    if (std::memcmp(aMagic, "GIF", 3) != 0) {
        m_strError = "Error, " + strName + " is not a valid .GIF file";
        return nullptr;
    }
    if (std::memcmp(aMagic + 3, "87a", 3) != 0 && std::memcmp(aMagic + 3, "89a", 3) != 0) {
        m_strError = "Error, Bad GIF Version number";
        return nullptr;
    }

    std::uint8_t aScreen[7];
    if (!file.Read(aScreen, sizeof aScreen)) {
        m_strError = "Error, failed to GIF read screen descriptor.\nGiving up";
        return nullptr;
    }
    const CGIFScreen screen = CGIFScreen::Parse(aScreen);

    CGIFPalette globalTable;
    if (screen.HasGlobalTable()) {
        CGIFPalette read;
        int nRead = 0;
        const bool bWhole = ReadPalette(file, screen.nColorTableSize, read, nRead);
        // Entries read before a short table still replace those of the table in force.
        globalTable = UpdateGlobalTable(read, nRead);
        if (!bWhole) {
            m_strError = "Error reading GIF colormap";
            return nullptr;
        }
    } else {
        globalTable = CurrentGlobalTable();
    }

    if (screen.nAspectRatio != 0 && screen.nAspectRatio != 49) {
        m_strError = "Non-square pixels in GIF image.\nIgnoring that fact...";
    }

    // Blocks up to the first image: extensions are skipped, any other byte (the trailer too) is passed over.
    for (;;) {
        const int nByte = file.ReadByte();
        if (nByte < 0) {
            m_strError = "Unexpected EOF in GIF.\nGiving up";
            return nullptr;
        }
        if (nByte == '!') {
            const int nLabel = file.ReadByte();
            if (nLabel < 0) {
                m_strError = "Error on extension read.\nGiving up";
                return nullptr;
            }
            // Every extension label alike: its sub-blocks are passed over unread.
            file.SkipSubBlocks();
            continue;
        }
        if (nByte == ',') {
            break;
        }
    }

    // Image descriptor after the ',': 0-1 left, 2-3 top (ignored), 4-5 width, 6-7 height, 8 packed
    // (0x80 local table, 0x40 interlaced, 0x07 local table size exponent - 1).
    std::uint8_t aDescriptor[9];
    if (!file.Read(aDescriptor, sizeof aDescriptor)) {
        m_strError = "Error on dimension read\nGiving up";
        return nullptr;
    }
    const std::uint32_t w = aDescriptor[4] | aDescriptor[5] << 8;
    const std::uint32_t h = aDescriptor[6] | aDescriptor[7] << 8;
    const std::uint8_t nPacked = aDescriptor[8];
    const bool bLocalTable = (nPacked & 0x80) != 0;
    const bool bInterlaced = (nPacked & 0x40) != 0;
    const int nLocalTableSize = 1 << ((nPacked & 7) + 1);
    // An empty picture has nothing to show.
    if (w == 0 || h == 0) {
        m_strError = "Error on dimension read\nGiving up";
        return nullptr;
    }

    // A few header bytes can claim a huge picture: refuse it before allocating.
    const std::uint64_t nPixels = std::uint64_t{w} * h;
    if (nPixels > m_nMaxPixels) {
        m_strError = "Out of Memory in GIFRead";
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[nPixels * 3]);
    // Each decode has tables of its own, so that decoders on different threads cannot meet.
    std::unique_ptr<CGIFLzwExpander> pExpander(new (std::nothrow) CGIFLzwExpander);
    std::unique_ptr<std::uint8_t[]> pRow(new (std::nothrow) std::uint8_t[w + CGIFPixelWriter::kStringRoom]);
    if (!pBuffer || !pExpander || !pRow) {
        m_strError = "Out of Memory in GIFRead";
        return nullptr;
    }

    if (bLocalTable) {
        CGIFPalette localTable;
        int nRead = 0;
        if (!ReadPalette(file, nLocalTableSize, localTable, nRead)) {
            m_strError = "Error reading GIF colormap\nGiving up";
            return nullptr;
        }
        if (!DecodeImageData(file, pBuffer.get(), w, h, localTable, bInterlaced, *pExpander, pRow.get())) {
            m_strError = "Error reading GIF file\nLocalColorMap\nGiving up";
            return nullptr;
        }
    } else if (!DecodeImageData(file, pBuffer.get(), w, h, globalTable, bInterlaced, *pExpander,
                                pRow.get())) {
        m_strError = "Error reading GIF file\nGIFScreen Colormap\nGiving up";
        return nullptr;
    }

    // Only the first image is decoded; the rest of the file is left unread.
    nWidth = w;
    nHeight = h;
    return pBuffer;
}
