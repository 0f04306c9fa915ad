#include "platform/XEBTime.h"

#include <ctime>
#include <string>

#include "platform/XEBPlatformSeam.h"

namespace {

// strftime of a format that the caller supplies; the format is not a literal
// by design.
std::size_t Render(char* out, std::size_t size, const char* format, const std::tm& when) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  return std::strftime(out, size, format, &when);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

}  // namespace

XEBUnicodeString XEBTime::ConvertToString(const XEBUnicodeString& format, int /*flag*/) const {
  std::tm local{};
  if (!xeb::Current<xeb::Clock>().ToLocalTime(seconds_, local)) return XEBUnicodeString();
  const std::string pattern = format.ConvertToChar();
  if (pattern.empty()) return XEBUnicodeString();
  // strftime answers 0 both when the text does not fit and when it is empty
  // (a lone "%p" in a locale without one): grow the buffer a few times, then
  // take 0 for the empty text.
  std::string text;
  for (std::size_t size = 128 + 4 * pattern.size(); size <= 64 * 1024 + 64 * pattern.size();
       size *= 4) {
    text.resize(size);
    const std::size_t written = Render(text.data(), text.size(), pattern.c_str(), local);
    if (written > 0) {
      text.resize(written);
      return XEBUnicodeString(text.c_str());
    }
  }
  return XEBUnicodeString();
}
