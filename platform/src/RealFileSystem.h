// The operating system's file system. Portable parts live in
// RealFileSystem.cpp; each operating system's folder holds the rest.
#pragma once

#include "platform/XEBPlatformSeam.h"

namespace xeb {

#if defined(_WIN32)
inline constexpr char16_t kNativeSeparator = u'\\';
#else
inline constexpr char16_t kNativeSeparator = u'/';
#endif

// Separators of the text rules: both, on every platform.
inline bool IsAnySeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Separators that the operating system itself takes.
inline bool IsNativeSeparator(char16_t c) {
#if defined(_WIN32)
  return c == u'/' || c == u'\\';
#else
  return c == u'/';
#endif
}

class RealFileSystem final : public FileSystem {
 public:
  HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                    XEBUnicodeString& file) override;
  HRESULT MakePath(XEBUnicodeString* folder, const XEBUnicodeString* name) override;
};

}  // namespace xeb
