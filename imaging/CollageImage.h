#pragma once

#include <cstdint>
#include <string>

#include "BitmapBudget.h"
#include "Geometry.h"
#include "PictureLoadOptions.h"
#include "PixelBitmap.h"

class CDrawingContext;
class CHttpSession;
struct SJpegHandle;

// One picture of the collage: its pixels, where it came from, where it sits and which pictures lie
// against its four sides. The links own nothing and are made in pairs (left with right, above with
// below), which lets the destructor leave no link pointing at a deleted picture.
class CCollageImage : public CPixelBitmap {
public:
    CCollageImage() = default;
    ~CCollageImage() override;

    // Client rectangle (x, y, x + w, y + h) in 32-bit arithmetic.
    CRect GetRect() const;
    // (x + w / 2, y + h / 2), each half rounded down.
    CPoint GetCenter() const;
    // Whether the point lies in GetRect(): left and top edges inside, right and bottom outside.
    bool HitTest(std::int32_t px, std::int32_t py) const;

    // Downloads an http URL through the given session into the process's download file and
    // decodes it by the URL's ending (".JPG" or ".GIF", any letter case). True when the picture
    // is complete; only then are both URLs set. Stops without decoding when the collage is
    // switched off. Needs a reference context. A failed transfer fails the load; only running out of
    // memory throws.
    bool LoadFromURL(CDrawingContext* pDC, CHttpSession* pSession, const std::string& strImageURL,
                     const std::string& strPageURL);
    // The same load as the options ask: options.mayRequest is asked first (a refusal requests
    // nothing); in modern mode https is loaded too, redirects are followed (each hop asked of
    // options.mayRequest first), the file's first bytes choose the decoder, transparency takes the
    // background colour, pictures under 16 x 16 are skipped and larger ones than the client are
    // scaled down to fit it before the bitmap is made; https addresses load too, and redirects are
    // followed, mayRequest asked before each hop. Default options give the load above.
    bool LoadFromURL(CDrawingContext* pDC, CHttpSession* pSession, const std::string& strImageURL,
                     const std::string& strPageURL, const CPictureLoadOptions& options);
    // Decode a file into the picture's pixels; w and h are set by a successful decode.
    bool LoadJPEG(CDrawingContext* pDC, const std::string& strPath);
    bool LoadGIF(CDrawingContext* pDC, const std::string& strPath);

    // Takes the bytes of a w x h bitmap from the pictures' budget, then gives back any this picture
    // held before; false, holding none, when they would pass the budget. Held until it is destroyed.
    bool ReserveBitmapBytes(std::uint32_t nWidth, std::uint32_t nHeight);
    std::uint64_t GetReservedBytes() const { return m_bitmapBytes.GetBytes(); }

    CCollageImage* left = nullptr;
    CCollageImage* right = nullptr;
    CCollageImage* above = nullptr;
    CCollageImage* below = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::string imageURL;
    std::string pageURL;

private:
    // Makes the bitmap of w x h pixels from packed R, G, B bytes, within the pictures' budget.
    bool TransferPixels(CDrawingContext* pDC, const unsigned char* pRGB);
    // Decodes the JPEG layer's handle into the bitmap and closes it; nOpenError is the open's error.
    bool DecodeJPEG(CDrawingContext* pDC, SJpegHandle* hJpeg, int nOpenError);
    // The modern decode of a downloaded file, by its first bytes.
    bool LoadSniffed(CDrawingContext* pDC, const std::string& strPath, const CPictureLoadOptions& options);
    // Skips pictures under the size floor and fits the rest to the client before the bitmap is made.
    bool ShowDecoded(CDrawingContext* pDC, const unsigned char* pRGB, std::uint32_t nWidth,
                     std::uint32_t nHeight, const CPictureLoadOptions& options);

    CBitmapBudget::CReservation m_bitmapBytes;
    // Why a decoded picture was not made into a bitmap, or null.
    const char* m_pszRefusal = nullptr;
};
