// A clock whose local calendar puts every instant at 5 March 2024, 14:07,
// remembering the instant it was asked about; ok = false makes it refuse.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/XEBPlatformSeam.h"

namespace hfs_test {

struct MarchClock : xeb::Clock {
  bool ok = true;
  std::int64_t asked = -1;

  bool ToLocalTime(std::int64_t seconds, std::tm& local) override {
    asked = seconds;
    local = std::tm{};
    local.tm_year = 124;  // 2024
    local.tm_mon = 2;     // March
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_wday = 2;  // a Tuesday
    local.tm_yday = 64;
    return ok;
  }
};

}  // namespace hfs_test
