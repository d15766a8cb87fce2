#pragma once

// KELVANE_TSAN is defined in builds under the thread sanitizer, whichever compiler made them.
#if defined(__SANITIZE_THREAD__)
#define KELVANE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVANE_TSAN 1
#endif
#endif
