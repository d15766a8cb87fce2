/*
 * Decodes the first image of a GIF into packed RGB bytes or a 32-bit bitmap. GIFRead and
 * GIFReadMemory meet in Decode; GIFReadBitmap takes the same steps with the bitmap as its target:
 * ReadToImage, CheckSize, then DecodeImage. The steps must run in this order, because each one
 * starts at the byte where the one before stopped. A step that fails puts its text in m_strError
 * and returns false, which ends the decode. The global colour table is shared by all decoders and
 * is reached only under its mutex.
 */
#include "GIFDecoder.h"

#include <cstring>
#include <mutex>
#include <new>

#include "GIFCodeStream.h"
#include "GIFFile.h"
#include "GIFImageDescriptor.h"
#include "GIFLzwExpander.h"
#include "GIFPalette.h"
#include "GIFPixelWriter.h"
#include "GIFScratch.h"
#include "GIFScreen.h"
#include "PixelBitmap.h"

namespace {

// The header: the signature "GIF", then the version, "87a" or "89a".
constexpr std::size_t kHeaderLength = 6;
constexpr std::size_t kSignatureLength = 3;
constexpr std::size_t kVersionLength = 3;
constexpr char kSignature[] = "GIF";
constexpr char kVersion87a[] = "87a";
constexpr char kVersion89a[] = "89a";

// The byte that starts each block after the screen descriptor and its global table.
constexpr int kExtensionIntroducer = 0x21; // '!', then a label byte and sub-blocks
constexpr int kImageSeparator = 0x2C;      // ',', then the image descriptor

// The global colour table outlives each decode: a file without one uses the last one read.
std::mutex g_globalTableMutex;
// Guarded by g_globalTableMutex. The two functions below return copies, so no decode holds the
// lock while it paints.
CGIFPalette g_globalTable;

// Stores the entries a file's global table gave and returns the table now in force.
CGIFPalette UpdateGlobalTable(const CGIFPalette& read, int nRead) {
    const std::size_t nCount = static_cast<std::size_t>(nRead);
    std::lock_guard lock(g_globalTableMutex);
    // Only the first nRead entries are replaced. After a file with 256 colours, one with 4 changes
    // entries 0 to 3 and leaves 4 to 255 as they were.
    std::memcpy(g_globalTable.aRed.data(), read.aRed.data(), nCount);
    std::memcpy(g_globalTable.aGreen.data(), read.aGreen.data(), nCount);
    std::memcpy(g_globalTable.aBlue.data(), read.aBlue.data(), nCount);
    return g_globalTable;
}

// Being a copy, the table stays the same for the whole decode even if another thread stores a new
// one meanwhile.
CGIFPalette CurrentGlobalTable() {
    std::lock_guard lock(g_globalTableMutex);
    return g_globalTable;
}

} // namespace

CGIFDecoder::CGIFDecoder() : m_strError("No Error") {}

CGIFDecoder::CGIFDecoder(std::uint64_t nMaxPixels) : m_strError("No Error"), m_nMaxPixels(nMaxPixels) {}

CGIFDecoder::~CGIFDecoder() = default;

// nRead counts the whole entries stored, on failure too, and ReadScreen relies on that. With 10
// bytes left in the file, three entries are stored, the fourth read fails, and nRead is 3.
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

bool CGIFDecoder::DecodeImageData(CGIFFile& file, const CGIFImageDescriptor& image, const CGIFPalette& table,
                                  void* pPixels, EGIFPixelFormat format, CGIFScratch& scratch) {
    // This byte lies between the colour table and the data sub-blocks, so it must be taken before
    // stream.Reset, which starts reading sub-blocks at once.
    const int nMinCodeSize = file.ReadByte();
    if (nMinCodeSize < 0) {
        return false;
    }
    const std::size_t nPixels = std::size_t{image.nWidth} * image.nHeight;
    // Room checked by DecodeImage before anything was read.
    std::uint8_t* pIndices = scratch.Indices(CGIFLzwExpander::kRootBytes + nPixels + CGIFLzwExpander::kSlack);
    CGIFPixelWriter writer(pPixels, format, image.nWidth, image.nHeight, image.bInterlaced, table);
    CGIFCodeStream& stream = scratch.Stream();
    stream.Reset(file);
    const std::size_t nDecoded =
        scratch.Expander().DecodeImage(stream, nMinCodeSize, pIndices, nPixels, writer);
    // The picture's indices begin kRootBytes into the scratch room. nDecoded is passed on but not
    // tested, so a stream that ends early still counts as a decoded picture.
    writer.Finish(pIndices + CGIFLzwExpander::kRootBytes, nDecoded);
    return true;
}

bool CGIFDecoder::OpenFile(CGIFFile& file, const std::string& strPath) {
    if (strPath.empty()) {
        m_strError = "No Name Given";
        return false;
    }
    if (!file.Open(strPath)) {
        m_strError = "Cant open GIF :\n" + strPath;
        return false;
    }
    return true;
}

std::unique_ptr<unsigned char[]> CGIFDecoder::GIFRead(const std::string& strPath, std::uint32_t& nWidth,
                                                      std::uint32_t& nHeight) {
    CGIFFile file;
    if (!OpenFile(file, strPath))
        return nullptr;
    return Decode(file, strPath, nWidth, nHeight);
}

std::unique_ptr<unsigned char[]> CGIFDecoder::GIFReadMemory(std::span<const std::uint8_t> bytes,
                                                            const std::string& strName, std::uint32_t& nWidth,
                                                            std::uint32_t& nHeight) {
    CGIFFile file;
    // The bytes are read in place and must stay valid until Decode returns. A null or empty span
    // reads as an empty file and fails in ReadHeader with the "Magic #" text.
    file.OpenMemory(bytes.data(), bytes.size());
    return Decode(file, strName, nWidth, nHeight);
}

bool CGIFDecoder::ReadHeader(CGIFFile& file, const std::string& strName) {
    std::uint8_t aHeader[kHeaderLength];
    if (!file.Read(aHeader, sizeof aHeader)) {
        m_strError = "Error reading GIF Magic #\n" + strName;
        return false;
    }
    // Signature and version are tested apart so that each has its own text: "GIF88a" passes here
    // and fails on the version.
    if (std::memcmp(aHeader, kSignature, kSignatureLength) != 0) {
        m_strError = "Error, " + strName + " is not a valid .GIF file";
        return false;
    }
    const std::uint8_t* pVersion = aHeader + kSignatureLength;
    if (std::memcmp(pVersion, kVersion87a, kVersionLength) != 0 &&
        std::memcmp(pVersion, kVersion89a, kVersionLength) != 0) {
        m_strError = "Error, Bad GIF Version number";
        return false;
    }
    return true;
}

bool CGIFDecoder::ReadScreen(CGIFFile& file, CGIFScreen& screen, CGIFPalette& globalTable) {
    std::uint8_t aScreen[CGIFScreen::kLength];
    if (!file.Read(aScreen, sizeof aScreen)) {
        m_strError = "Error, failed to GIF read screen descriptor.\nGiving up";
        return false;
    }
    screen = CGIFScreen::Parse(aScreen);
    // Without a table of its own the file gets the one in force, so its colours depend on what was
    // decoded before it.
    if (!screen.bGlobalTable) {
        globalTable = CurrentGlobalTable();
        return true;
    }
    CGIFPalette read;
    int nRead = 0;
    // The result is kept until the entries are stored. If a 16-entry table breaks off after 5,
    // this file fails, yet those 5 are in force for later files.
    const bool bWhole = ReadPalette(file, screen.nColorTableSize, read, nRead);
    // Entries read before a short table still replace those of the table in force.
    globalTable = UpdateGlobalTable(read, nRead);
    if (!bWhole) {
        m_strError = "Error reading GIF colormap";
        return false;
    }
    return true;
}

bool CGIFDecoder::SkipToImage(CGIFFile& file) {
    for (;;) {
        const int nByte = file.ReadByte();
        if (nByte < 0) {
            m_strError = "Unexpected EOF in GIF.\nGiving up";
            return false;
        }
        if (nByte == kImageSeparator) {
            return true;
        }
        // An extension has to be passed over block by block. Its data may hold the byte 0x2C,
        // which this loop would otherwise take for the start of an image.
        if (nByte == kExtensionIntroducer && !SkipExtension(file)) {
            return false;
        }
    }
}

bool CGIFDecoder::SkipExtension(CGIFFile& file) {
    // The label is consumed but not looked at. Sub-blocks cut off by the end of the file are not
    // reported here; the next ReadByte in SkipToImage finds the end and sets the error.
    if (file.ReadByte() < 0) {
        m_strError = "Error on extension read.\nGiving up";
        return false;
    }
    // Every extension label alike: its sub-blocks are passed over unread.
    file.SkipSubBlocks();
    return true;
}

bool CGIFDecoder::ReadImageDescriptor(CGIFFile& file, CGIFImageDescriptor& image) {
    std::uint8_t aDescriptor[CGIFImageDescriptor::kLength];
    if (!file.Read(aDescriptor, sizeof aDescriptor)) {
        m_strError = "Error on dimension read\nGiving up";
        return false;
    }
    // Both sides come from two bytes, low byte first: 0x40 0x01 gives 320. Neither can exceed
    // 65535.
    image = CGIFImageDescriptor::Parse(aDescriptor);
    // An empty picture has nothing to show.
    if (image.nWidth == 0 || image.nHeight == 0) {
        m_strError = "Error on dimension read\nGiving up";
        return false;
    }
    return true;
}

// A picture of exactly m_nMaxPixels pixels still passes. Callers run this before they allocate
// pixels or scratch room.
bool CGIFDecoder::CheckSize(const CGIFImageDescriptor& image) {
    // A few header bytes can claim a huge picture: refuse it before allocating.
    if (std::uint64_t{image.nWidth} * image.nHeight > m_nMaxPixels) {
        m_strError = "Out of Memory in GIFRead";
        return false;
    }
    return true;
}

bool CGIFDecoder::DecodeImage(CGIFFile& file, const CGIFImageDescriptor& image,
                              const CGIFPalette& globalTable, void* pPixels, EGIFPixelFormat format) {
    const std::size_t nPixels = std::size_t{image.nWidth} * image.nHeight;
    // Each decode has tables of its own, so that decoders on different threads cannot meet.
    CGIFScratch::Ptr pScratch = CGIFScratch::Take();
    // This size must stay equal to the one DecodeImageData asks for, since that method uses the
    // pointer without testing it.
    if (!pScratch ||
        pScratch->Indices(CGIFLzwExpander::kRootBytes + nPixels + CGIFLzwExpander::kSlack) == nullptr) {
        m_strError = "Out of Memory in GIFRead";
        return false;
    }
    // A local table comes before the code size byte in the file, so it is read first. It serves
    // this image alone and never reaches g_globalTable.
    if (image.bLocalTable) {
        CGIFPalette localTable;
        int nRead = 0;
        if (!ReadPalette(file, image.nLocalTableSize, localTable, nRead)) {
            m_strError = "Error reading GIF colormap\nGiving up";
            return false;
        }
        if (!DecodeImageData(file, image, localTable, pPixels, format, *pScratch)) {
            m_strError = "Error reading GIF file\nLocalColorMap\nGiving up";
            return false;
        }
    } else if (!DecodeImageData(file, image, globalTable, pPixels, format, *pScratch)) {
        m_strError = "Error reading GIF file\nGIFScreen Colormap\nGiving up";
        return false;
    }
    return true;
}

bool CGIFDecoder::ReadToImage(CGIFFile& file, const std::string& strName, CGIFImageDescriptor& image,
                              CGIFPalette& globalTable) {
    CGIFScreen screen;
    if (!ReadHeader(file, strName) || !ReadScreen(file, screen, globalTable)) {
        return false;
    }
    // Only a note: decoding goes on, and the text remains unless a later step fails and replaces
    // it.
    if (!screen.HasSquarePixels()) {
        m_strError = "Non-square pixels in GIF image.\nIgnoring that fact...";
    }
    return SkipToImage(file) && ReadImageDescriptor(file, image);
}

std::unique_ptr<unsigned char[]> CGIFDecoder::Decode(CGIFFile& file, const std::string& strName,
                                                     std::uint32_t& nWidth, std::uint32_t& nHeight) {
    CGIFImageDescriptor image;
    CGIFPalette globalTable;
    if (!ReadToImage(file, strName, image, globalTable) || !CheckSize(image)) {
        return nullptr;
    }
    // Widened before multiplying: 40,000 x 40,000 pixels need 4,800,000,000 bytes, more than 32
    // bits can count.
    const std::size_t nBytes = std::size_t{image.nWidth} * image.nHeight * 3;
    // With nothrow a failed allocation comes back as null and ends as an error text instead of an
    // exception.
    std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[nBytes]);
    if (!pBuffer) {
        m_strError = "Out of Memory in GIFRead";
        return nullptr;
    }
    // Only the first image is decoded; the rest of the file is left unread.
    if (!DecodeImage(file, image, globalTable, pBuffer.get(), EGIFPixelFormat::RGB24)) {
        return nullptr;
    }
    // Written only once the pixels are complete, which keeps the promise that a failure leaves the
    // caller's sizes untouched.
    nWidth = image.nWidth;
    nHeight = image.nHeight;
    return pBuffer;
}

bool CGIFDecoder::GIFReadBitmap(const std::string& strPath, CPixelBitmap& bitmap, const CAdmit& admit) {
    // Emptied first, so that every early return below leaves the bitmap empty.
    bitmap.Create(0, 0);
    CGIFFile file;
    if (!OpenFile(file, strPath))
        return false;
    CGIFImageDescriptor image;
    CGIFPalette globalTable;
    if (!ReadToImage(file, strPath, image, globalTable) || !CheckSize(image)) {
        return false;
    }
    // admit is asked before Create, so a refused picture costs no pixel memory; without an admit
    // function, only Create can fail here.
    if ((admit && !admit(image.nWidth, image.nHeight)) || !bitmap.Create(image.nWidth, image.nHeight)) {
        m_strError = "Out of Memory in GIFRead";
        return false;
    }
    if (!DecodeImage(file, image, globalTable, bitmap.Bits(), EGIFPixelFormat::XRGB32)) {
        // DecodeImage may have painted part of the picture before failing, so the pixels are
        // dropped.
        bitmap.Create(0, 0);
        return false;
    }
    return true;
}
