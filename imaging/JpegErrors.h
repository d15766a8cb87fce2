#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg's standard error manager with its error exit turned into a jump back to the layer.
// Plain data: the frames between the jump's target and libjpeg hold nothing with a destructor.
struct SJpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jumpBack;
    char szMessage[JMSG_LENGTH_MAX];
};

// Sets up err and returns what to store in a decompression object's err field. The first warning
// of a decode goes to the trace, followed by a line feed; error messages are formatted and dropped.
jpeg_error_mgr* JpegInitErrorManager(SJpegErrorManager& err);

// Ends the decode of cinfo (whose error manager is the layer's) as a libjpeg error does, with
// szMessage as its text.
[[noreturn]] void JpegFail(j_common_ptr cinfo, const char* szMessage);
