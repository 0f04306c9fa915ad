// The clock family of the seam (XEBSeam.h): turning a time into the calendar
// of the local time zone.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"

namespace xeb {

// Turning a time into the local calendar.
class XEBPLATFORM_API Clock {
 public:
  virtual ~Clock();
  // Fills local with the local calendar time of seconds since 1970-01-01
  // 00:00:00 UTC; false when the time cannot be represented.
  virtual bool ToLocalTime(std::int64_t seconds, std::tm& local) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class ClockWrapper : public ServiceWrapper<Clock> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  bool ToLocalTime(std::int64_t seconds, std::tm& local) override {
    return target().ToLocalTime(seconds, local);
  }
};

}  // namespace xeb
