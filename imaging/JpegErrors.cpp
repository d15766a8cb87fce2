/*
 * Turns libjpeg's errors into a longjmp to the decode step that last called setjmp, and its
 * messages into trace lines. The casts from cinfo->err rely on pub being the first member of
 * SJpegErrorManager.
 */
#include "JpegErrors.h"

#include <cstdio>
#include <cstring>

#include "Trace.h"

namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    SJpegErrorManager& err = *reinterpret_cast<SJpegErrorManager*>(cinfo->err);
    (*err.pub.format_message)(cinfo, err.szMessage);
    std::longjmp(err.jumpBack, 1);
}

void OutputMessage(j_common_ptr cinfo) {
    char szLine[JMSG_LENGTH_MAX + 1];
    (*cinfo->err->format_message)(cinfo, szLine);
    const std::size_t nLength = std::strlen(szLine);
    // The line feed replaces the terminating zero, so the text is passed on with its length.
    szLine[nLength] = '\n';
    Trace(std::string_view(szLine, nLength + 1));
}

} // namespace

// Leaves jumpBack unset: the caller must call setjmp before its first libjpeg call.
jpeg_error_mgr* JpegInitErrorManager(SJpegErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = OutputMessage;
    err.szMessage[0] = '\0';
    return &err.pub;
}

void JpegFail(j_common_ptr cinfo, const char* szMessage) {
    SJpegErrorManager& err = *reinterpret_cast<SJpegErrorManager*>(cinfo->err);
    std::snprintf(err.szMessage, sizeof err.szMessage, "%s", szMessage);
    std::longjmp(err.jumpBack, 1);
}
