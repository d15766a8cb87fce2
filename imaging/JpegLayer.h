#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "PictureLoadSettings.h"

// A thin layer over libjpeg that turns a JPEG file (colour, grayscale or CMYK) into packed R, G, B
// bytes. Failures are null results and the calling thread's last error code:
//   0 success; 1 out of memory or a picture too large; 2 the file cannot be opened;
//   3 libjpeg error while reading rows or finishing; 5 null handle; 9 libjpeg error while reading
//   the header or starting; 28 four components that are neither CMYK nor YCCK; 38 handle not valid.
struct SJpegHandle;

// Opens a file source; null with last error 1 or 2.
SJpegHandle* JpegOpenFile(const char* szPath);

// Opens a source over nSize bytes in memory, which must stay valid until the handle is closed; the
// decode reads them as it would the same bytes in a file. Null with last error 1, or 2 for null data
// (an empty input needs a valid pointer, and then fails to decode as an empty file does).
SJpegHandle* JpegOpenMemory(const unsigned char* pData, std::size_t nSize);

// Opens a source over a file the caller has open and keeps open until the handle is closed; the
// decode reads it from its start, whatever the descriptor's position, as JpegOpenFile's decode reads
// the file by name. Null with last error 1, or 2 for a negative descriptor.
SJpegHandle* JpegOpenDescriptor(int nDescriptor);

// Refuses, with last error 1, pictures of more than nMaxPixels pixels (kMaxPicturePixels after open,
// and never more than that).
void JpegSetMaxPixels(SJpegHandle* hJpeg, std::uint64_t nMaxPixels);

// Ends a decode of the handle, from whichever thread, once *pbRunning drops (null: never, as after
// open); the decode then returns null with last error 9 before the rows, 3 while reading them.
void JpegSetRunFlag(SJpegHandle* hJpeg, const std::atomic<bool>* pbRunning);

// Decodes the handle's picture into width x height x 3 bytes (R, G, B, rows top to bottom, packed);
// free it with JpegFreeBuffer. Rows a failed decode never reached are black (zero).
// The sizes are written once the header has been read. A decode that fails while reading rows still
// returns the buffer; the last error tells why it failed. A picture of more than 1,000 scans is
// refused like a corrupt file, with last error 9.
unsigned char* JpegDecodeToRGB(SJpegHandle* hJpeg, std::uint32_t& nWidth, std::uint32_t& nHeight);

// Gives the buffer for a decode into 32-bit pixels: nWidth x nHeight words with rows nWidth words
// apart, valid until the decode returns; null refuses the picture.
using JpegPixelBufferFn = std::uint32_t* (*)(void* pContext, std::uint32_t nWidth, std::uint32_t nHeight);

// Decodes the handle's picture as JpegDecodeToRGB does, with the same colours, into 32-bit pixels
// 0xffRRGGBB in the buffer that pfnBuffer gives once the sizes have been written (and never for a
// picture refused before). True when the buffer holds the picture, also after a failure while
// reading rows (the rows never reached are opaque black; the last error tells why). False with the
// errors of JpegDecodeToRGB, last error 1 when pfnBuffer refused, and 38 when it is null; the buffer
// is then not to be shown.
bool JpegDecodeToPixels(SJpegHandle* hJpeg, JpegPixelBufferFn pfnBuffer, void* pContext,
                        std::uint32_t& nWidth, std::uint32_t& nHeight);

// Closes the file opened by name (if any) and frees the handle; a null handle only sets last error 5.
void JpegClose(SJpegHandle* hJpeg);

// The calling thread's last error code.
int JpegGetLastError();

// What an error code means, as one line of text ("unknown error" for a code the layer never sets).
const char* JpegErrorText(int nError);

// Frees a buffer from JpegDecodeToRGB (null is allowed).
void JpegFreeBuffer(unsigned char* pBuffer);
