#pragma once
// Whether this build is instrumented by AddressSanitizer or ThreadSanitizer,
// as GCC (__SANITIZE_*) and Clang (__has_feature) tell it: both macros are 0
// or 1.

#if defined(__SANITIZE_ADDRESS__)
#define ZELK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZELK_ADDRESS_SANITIZER
#define ZELK_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define ZELK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZELK_THREAD_SANITIZER 1
#endif
#endif
#ifndef ZELK_THREAD_SANITIZER
#define ZELK_THREAD_SANITIZER 0
#endif

namespace zelk {
inline constexpr bool UnderSanitizer = ZELK_ADDRESS_SANITIZER || ZELK_THREAD_SANITIZER;
}  // namespace zelk
