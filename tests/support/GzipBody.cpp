/*
 * Compresses the whole input with one deflate call into a buffer sized beforehand.
 */
#include "GzipBody.h"

#include <stdexcept>

#include <zlib.h>

std::string GzipBody(const std::string& strData) {
    z_stream stream{};
    // 16 above the window bits asks for the gzip wrapper rather than zlib's.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the largest size this input can need with these settings, so a single
    // Z_FINISH call can reach Z_STREAM_END; total_out then cuts the string to the bytes written.
    std::string strOut(deflateBound(&stream, static_cast<uLong>(strData.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strData.data()));
    stream.avail_in = static_cast<uInt>(strData.size());
    stream.next_out = reinterpret_cast<Bytef*>(strOut.data());
    stream.avail_out = static_cast<uInt>(strOut.size());
    const int nResult = deflate(&stream, Z_FINISH);
    strOut.resize(stream.total_out);
    deflateEnd(&stream);
    if (nResult != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return strOut;
}
