// Decodes picture files with the decoder the picture loader would choose, in one process, so that
// what persists between decodes in the program persists here too.

#include "FieldEscape.h"
#include "GIFDecoder.h"
#include "JpegLayer.h"
#include "PictureDecoder.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fputs("usage: kelvane-decode [--out DIR] FILE...\n", stderr);
}

void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// DIR/<name without its directories>.ppm, binary P6 with maxval 255.
bool WritePPM(const std::string& strDir, const std::string& strFile, const unsigned char* pRGB,
              std::uint32_t nWidth, std::uint32_t nHeight) {
    const std::size_t nSlash = strFile.rfind('/');
    const std::string strName = nSlash == std::string::npos ? strFile : strFile.substr(nSlash + 1);
    // The old extension stays in the name: pics/a.gif with DIR "out" becomes out/a.gif.ppm, so
    // a.gif and a.jpg get separate files.
    const std::string strPath = strDir + "/" + strName + ".ppm";
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr) {
        std::perror(strPath.c_str());
        return false;
    }
    const std::string strHeader = "P6\n" + std::to_string(nWidth) + " " + std::to_string(nHeight) + "\n255\n";
    // Widened before multiplying: 40000 by 40000 pixels need 4800000000 bytes, more than 32 bits
    // can hold.
    const std::size_t nBytes = std::size_t{nWidth} * nHeight * 3;
    bool bOk = std::fwrite(strHeader.data(), 1, strHeader.size(), pFile) == strHeader.size() &&
               std::fwrite(pRGB, 1, nBytes, pFile) == nBytes;
    // fclose stands first so that it runs after a failed write too. It also flushes what is still
    // buffered, so a full disk may show only here.
    bOk = std::fclose(pFile) == 0 && bOk;
    if (!bOk) {
        std::perror(strPath.c_str());
    }
    return bOk;
}

// Lets unique_ptr hand the pixels back through the decoder's own release function instead of
// delete, on every way out of DecodeJpeg.
struct SFreeJpegBuffer {
    void operator()(unsigned char* p) const { JpegFreeBuffer(p); }
};

// The loader's calling order: open, decode, close, whether or not the open gave a handle.
bool DecodeJpeg(const std::string& strFile, const std::string* pOutDir) {
    SJpegHandle* hJpeg = JpegOpenFile(strFile.c_str());
    std::uint32_t nWidth = 0, nHeight = 0;
    std::unique_ptr<unsigned char, SFreeJpegBuffer> pRGB(JpegDecodeToRGB(hJpeg, nWidth, nHeight));
    // Taken before the close, so that the close can't change the error that gets reported.
    const int nError = JpegGetLastError();
    JpegClose(hJpeg);
    const std::string strError = "error=" + std::to_string(nError);
    if (pRGB == nullptr || nWidth == 0 || nHeight == 0) {
        WriteOut(EscapeField(strFile) + "\tfail\t" + strError + "\n");
        // A picture that fails to decode is a result like any other, already reported on its line.
        // False is kept for a PPM that could not be written.
        return true;
    }
    WriteOut(EscapeField(strFile) + "\tok\t" + std::to_string(nWidth) + "\t" + std::to_string(nHeight) +
             "\t" + strError + "\n");
    return pOutDir == nullptr || WritePPM(*pOutDir, strFile, pRGB.get(), nWidth, nHeight);
}

// Each file gets a new decoder object, so the error text read below belongs to this file. The
// return value follows the same rule as in DecodeJpeg.
bool DecodeGif(const std::string& strFile, const std::string* pOutDir) {
    CGIFDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    const std::unique_ptr<unsigned char[]> pRGB = decoder.GIFRead(strFile, nWidth, nHeight);
    if (pRGB == nullptr || nWidth == 0 || nHeight == 0) {
        WriteOut(EscapeField(strFile) + "\tfail\t" + EscapeField(decoder.m_strError) + "\n");
        return true;
    }
    std::string strLine =
        EscapeField(strFile) + "\tok\t" + std::to_string(nWidth) + "\t" + std::to_string(nHeight);
    // Pixels can come back together with an error text. The text then becomes a fifth field, which
    // is left out when it reads "No Error".
    if (decoder.m_strError != "No Error") {
        strLine += "\t" + EscapeField(decoder.m_strError);
    }
    WriteOut(strLine + "\n");
    return pOutDir == nullptr || WritePPM(*pOutDir, strFile, pRGB.get(), nWidth, nHeight);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t nFirst = 0;
    std::string strOutDir;
    const bool bOut = !args.empty() && args[0] == "--out";
    if (bOut) {
        if (args.size() < 2) {
            Usage();
            return 2;
        }
        strOutDir = args[1];
        nFirst = 2;
    }
    // Catches both an empty command line and "--out DIR" without files, where nFirst and the
    // argument count are both 2.
    if (nFirst >= args.size()) {
        Usage();
        return 2;
    }
    // Null tells the decode functions to report only and write no pictures.
    const std::string* pOutDir = bOut ? &strOutDir : nullptr;
    bool bAllWritten = true;
    // Standard output stays buffered to the end: a system call for each line would cost about as
    // much as the decode of a small picture.
    for (std::size_t i = nFirst; i < args.size(); ++i) {
        const std::string& strFile = args[i];
        switch (ChoosePictureDecoder(strFile)) {
        case EPictureDecoder::JPEG:
            // The decode stands left of the &&, so that an earlier failed write doesn't keep later
            // files from being decoded.
            bAllWritten = DecodeJpeg(strFile, pOutDir) && bAllWritten;
            break;
        case EPictureDecoder::GIF:
            bAllWritten = DecodeGif(strFile, pOutDir) && bAllWritten;
            break;
        case EPictureDecoder::NONE:
            WriteOut(EscapeField(strFile) + "\tskip\n");
            break;
        }
    }
    // 1 means that some PPM could not be written. Files that were skipped or failed to decode
    // leave the status at 0.
    return bAllWritten ? 0 : 1;
}
