#pragma once

#include <atomic>

#include <jpeglib.h>

// More scans than this end a decode as a corrupt file does: each scan of a progressive picture is a
// pass over all of its coefficients, so a small file of thousands of scans keeps libjpeg busy for
// seconds.
inline constexpr int kJpegMaxScans = 1000;

// libjpeg's progress monitor, used as the place to end a decode: on a picture of too many scans, or
// once the run flag watched drops. Plain data, like the error manager whose jump it takes.
struct SJpegProgress {
    jpeg_progress_mgr pub;
    // The flag to watch, or null for a decode that runs to its end.
    const std::atomic<bool>* pbRunning;
    // Set when the decode ended because the flag dropped.
    bool bStopped;
};

// Sets up progress to watch pbRunning (may be null) and returns what to store in a decompression
// object's progress field. The decompression's error manager must be the layer's own.
jpeg_progress_mgr* JpegInitProgress(SJpegProgress& progress, const std::atomic<bool>* pbRunning);
