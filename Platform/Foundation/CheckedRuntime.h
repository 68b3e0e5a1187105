#pragma once
// NS_CHECKED_RUNTIME is defined in debug and sanitizer builds: the object
// runtime then checks counts and casts, and takes objects from the ordinary
// heap so that the sanitizer watches each one.

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define NS_CHECKED_RUNTIME 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NS_CHECKED_RUNTIME 1
#endif
#endif
