// A point in time, rendered as text.
#pragma once

#include <cstdint>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBUnicodeString.h"

// A point in time, in seconds of the Unix epoch.
class XEBPLATFORM_API XEBTime {
 public:
  // The time seconds since 1970-01-01 00:00:00 UTC.
  explicit XEBTime(std::int64_t seconds) : seconds_(seconds) {}

  // The time in the local time zone, rendered with format as strftime renders
  // its conversion letters ("%m/%d/%y %H:%M" gives 03/05/24 14:07). flag is
  // reserved and must be 0. Thread-safe. The empty text when the time cannot
  // be represented.
  XEBUnicodeString ConvertToString(const XEBUnicodeString& format, int flag) const;

 private:
  std::int64_t seconds_;
};
