// Whether the tests run under AddressSanitizer, which some of them must
// leave to the native run: it reads /proc, and reserves far more address
// space than a limit on it allows.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
