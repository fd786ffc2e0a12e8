// ZAV_TEST_UNDER_ASAN is 1 in a build with AddressSanitizer, which reserves far more address
// space than any tight memory limit a test sets: GCC says so with __SANITIZE_ADDRESS__, clang
// (before version 15) only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZAV_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef ZAV_TEST_UNDER_ASAN
#define ZAV_TEST_UNDER_ASAN 0
#endif
