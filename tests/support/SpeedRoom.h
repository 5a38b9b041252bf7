#pragma once

// A bound on how fast a piece of work runs is set for a plain build; under AddressSanitizer or ThreadSanitizer the
// same work runs several times slower. Only such bounds scale with this: a bound that tells one behaviour from
// another (gave up at once, did not wait for a timeout) keeps its figure.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CB_TESTS_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CB_TESTS_INSTRUMENTED 1
#endif
#endif

namespace testsupport {

#ifdef CB_TESTS_INSTRUMENTED
constexpr int speedRoom = 4;
#else
constexpr int speedRoom = 1;
#endif

} // namespace testsupport
