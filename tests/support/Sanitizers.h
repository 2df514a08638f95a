#ifndef TESTS_SUPPORT_SANITIZERS_H
#define TESTS_SUPPORT_SANITIZERS_H

// SANITIZED_ALLOCATOR is 1 in builds whose allocator is a sanitizer's: those
// abort on impossible or huge requests instead of returning null, so tests
// of allocation failure skip themselves there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZED_ALLOCATOR 1
#endif
#endif

#endif // TESTS_SUPPORT_SANITIZERS_H
