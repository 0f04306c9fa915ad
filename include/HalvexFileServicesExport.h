// Export macro of the HalvexFileServices library.
#pragma once

#if defined(_WIN32)
#if defined(HFS_BUILDING)
#define HFS_API __declspec(dllexport)
#else
#define HFS_API __declspec(dllimport)
#endif
#else
#define HFS_API __attribute__((visibility("default")))
#endif
