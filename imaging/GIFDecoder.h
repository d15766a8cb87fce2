#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "PictureLoadSettings.h"

class CGIFFile;
class CPixelBitmap;
struct CGIFImageDescriptor;
struct CGIFPalette;
struct CGIFScreen;
class CGIFScratch;
enum class EGIFPixelFormat;

// The program's own GIF reader: the first image of a GIF87a or GIF89a file as packed R, G, B bytes,
// rows top to bottom. Extensions are skipped, so transparency, delays and later frames have no effect.
// Every decode keeps its working state to itself (its memory is reused by a later decode, never shared);
// only the global colour table outlives a decode: a file without one is painted with the table of
// the last file that had one (all black at first).
class CGIFDecoder {
public:
    CGIFDecoder();
    // Refuses pictures of more than nMaxPixels pixels, as it does those above kMaxPicturePixels by default.
    explicit CGIFDecoder(std::uint64_t nMaxPixels);
    virtual ~CGIFDecoder();

    // Returns w * h * 3 bytes, or nullptr with m_strError set and the sizes left untouched.
    std::unique_ptr<unsigned char[]> GIFRead(const std::string& strPath, std::uint32_t& nWidth,
                                             std::uint32_t& nHeight);
    // The same decode over a file already in memory; strName stands for the path in the error texts.
    std::unique_ptr<unsigned char[]> GIFReadMemory(std::span<const std::uint8_t> bytes,
                                                   const std::string& strName, std::uint32_t& nWidth,
                                                   std::uint32_t& nHeight);

    // Asked with the picture's size before its pixels are made; false refuses the picture.
    using CAdmit = std::function<bool(std::uint32_t nWidth, std::uint32_t nHeight)>;
    // The same decode straight into bitmap's 32-bit pixels (0xffRRGGBB, black where the stream never
    // reaches). False, with m_strError set and the bitmap left empty, when the decode fails or admit
    // (when given) refuses the picture, which reads as "Out of Memory in GIFRead".
    bool GIFReadBitmap(const std::string& strPath, CPixelBitmap& bitmap, const CAdmit& admit = {});

    // "No Error", the last failure's text, or the note on non-square pixels after a success.
    std::string m_strError;

private:
    // Opens the named file; false with m_strError set when there is no name or no such file.
    bool OpenFile(CGIFFile& file, const std::string& strPath);
    // Everything after the file is open; strName is the path or the name given for memory.
    std::unique_ptr<unsigned char[]> Decode(CGIFFile& file, const std::string& strName, std::uint32_t& nWidth,
                                            std::uint32_t& nHeight);
    // Reads the file up to the first image's descriptor; false with m_strError set when it fails.
    bool ReadToImage(CGIFFile& file, const std::string& strName, CGIFImageDescriptor& image,
                     CGIFPalette& globalTable);
    // Each of these reads one part of the file and sets m_strError when it fails.
    bool ReadHeader(CGIFFile& file, const std::string& strName);
    // The screen descriptor and the global table, or the table in force when the file has none.
    bool ReadScreen(CGIFFile& file, CGIFScreen& screen, CGIFPalette& globalTable);
    // Blocks up to the first image: extensions are skipped, any other byte (the trailer too) is
    // passed over. True once past the image separator.
    bool SkipToImage(CGIFFile& file);
    bool SkipExtension(CGIFFile& file);
    bool ReadImageDescriptor(CGIFFile& file, CGIFImageDescriptor& image);
    // False, with the text for a picture that cannot be had, when the image is above the limit.
    bool CheckSize(const CGIFImageDescriptor& image);
    // The local table, if any, and the pixels into pPixels (of the image's size, in format); false
    // with m_strError set when they fail.
    bool DecodeImage(CGIFFile& file, const CGIFImageDescriptor& image, const CGIFPalette& globalTable,
                     void* pPixels, EGIFPixelFormat format);
    // Reads nEntries colour triples into table; false when the file ends first.
    static bool ReadPalette(CGIFFile& file, int nEntries, CGIFPalette& table, int& nRead);
    // Reads the minimum code size and the pixels of one image; false only when that byte is missing.
    static bool DecodeImageData(CGIFFile& file, const CGIFImageDescriptor& image, const CGIFPalette& table,
                                void* pPixels, EGIFPixelFormat format, CGIFScratch& scratch);

    std::uint64_t m_nMaxPixels = kMaxPicturePixels;
};
