// Export macro of the platform library.
#pragma once

#if defined(_WIN32)
#if defined(XEBPLATFORM_BUILDING)
#define XEBPLATFORM_API __declspec(dllexport)
#else
#define XEBPLATFORM_API __declspec(dllimport)
#endif
#else
#define XEBPLATFORM_API __attribute__((visibility("default")))
#endif
