// Narrow text of the platform, for catalogue and key names.
#pragma once

#include <string>

#include "platform/XEBPlatformExport.h"

class XEBPLATFORM_API XEBString {
 public:
  XEBString() = default;
  // From narrow text; null gives the empty text.
  XEBString(const char* text);  // NOLINT(google-explicit-constructor)

  const char* CastToCharPtr() const { return text_.c_str(); }
  int GetLengthInByte() const { return static_cast<int>(text_.size()); }
  int operator==(const XEBString& other) const { return text_ == other.text_ ? 1 : 0; }
  int operator!=(const XEBString& other) const { return text_ != other.text_ ? 1 : 0; }

 private:
  std::string text_;
};
