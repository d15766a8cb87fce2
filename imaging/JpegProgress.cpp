/*
 * Looks for a reason to stop whenever libjpeg calls its progress monitor, and leaves the decode
 * through JpegFail's jump.
 */
#include "JpegProgress.h"

#include "JpegErrors.h"

namespace {

void ProgressMonitor(j_common_ptr cinfo) {
    SJpegProgress& progress = *reinterpret_cast<SJpegProgress*>(cinfo->progress);
    if (progress.pbRunning != nullptr && !progress.pbRunning->load(std::memory_order_acquire)) {
        // Set before the jump, as JpegFail does not return; Decode reads it to drop the rows.
        progress.bStopped = true;
        JpegFail(cinfo, "Decoding stopped");
    }
    // Scan 1000 still passes, scan 1001 ends the decode.
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kJpegMaxScans) {
        JpegFail(cinfo, "More scans than a picture may have");
    }
}

} // namespace

jpeg_progress_mgr* JpegInitProgress(SJpegProgress& progress, const std::atomic<bool>* pbRunning) {
    progress.pub.progress_monitor = ProgressMonitor;
    progress.pbRunning = pbRunning;
    progress.bStopped = false;
    return &progress.pub;
}
