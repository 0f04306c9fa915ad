// Narrow text of the platform, for catalogue and key names.
#pragma once

#include <string>

#include "platform/XEBPlatformExport.h"

// Narrow (UTF-8) text, compared byte for byte.
class XEBPLATFORM_API XEBString {
 public:
  // The empty text.
  XEBString() = default;
  // From narrow text; null gives the empty text.
  XEBString(const char* text);  // NOLINT(google-explicit-constructor)

  // The text, NUL-terminated, valid while the object lives unchanged.
  const char* CastToCharPtr() const { return text_.c_str(); }
  // The number of bytes, without the NUL.
  int GetLengthInByte() const { return static_cast<int>(text_.size()); }
  // 1 when both hold the same bytes, else 0.
  int operator==(const XEBString& other) const { return text_ == other.text_ ? 1 : 0; }
  // 1 when the bytes differ, else 0.
  int operator!=(const XEBString& other) const { return text_ != other.text_ ? 1 : 0; }

 private:
  std::string text_;
};
