#include "platform/XEBUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "Utf.h"

namespace {

struct LowerRun {
  std::uint32_t first;
  std::uint32_t count;
  std::int32_t delta;
};

constexpr LowerRun kLowerRuns[] = {
#include "UnicodeLower.inc"
};

std::uint32_t LowerOf(std::uint32_t cp) {
  const auto* end = std::end(kLowerRuns);
  // The last run whose first code point is not above cp.
  const auto* it = std::upper_bound(std::begin(kLowerRuns), end, cp,
                                    [](std::uint32_t v, const LowerRun& r) { return v < r.first; });
  if (it == std::begin(kLowerRuns)) return cp;
  --it;
  if (cp - it->first >= it->count) return cp;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(cp) + it->delta);
}

// Cuts [start, start + length) to [0, size); returns false when nothing is left.
bool ClampRange(int start, int length, std::size_t size, std::size_t& begin, std::size_t& count) {
  if (length <= 0) return false;
  std::int64_t b = start;
  std::int64_t e = b + length;
  b = std::max<std::int64_t>(b, 0);
  e = std::min<std::int64_t>(e, static_cast<std::int64_t>(size));
  if (b >= e) return false;
  begin = static_cast<std::size_t>(b);
  count = static_cast<std::size_t>(e - b);
  return true;
}

}  // namespace

XEBUnicodeChar::XEBUnicodeChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  unit_ = byte < 0x80 ? char16_t{byte} : static_cast<char16_t>(0xDC00 + byte);
}

HRESULT XEBUnicodeChar::BuildFromChar(const char* text) {
  std::u16string units;
  if (text != nullptr) xeb::utf::AppendNarrow(text, units);
  if (units.size() != 1) {
    unit_ = 0xFFFD;
    return E_INVALIDARG;
  }
  unit_ = units[0];
  return S_OK;
}

XEBUnicodeString::XEBUnicodeString() = default;

XEBUnicodeString::XEBUnicodeString(const char* narrow) {
  if (narrow != nullptr) xeb::utf::AppendNarrow(narrow, units_);
}

XEBUnicodeString::XEBUnicodeString(const XEBUnicodeChar& c, int count)
    : units_(count > 0 ? static_cast<std::size_t>(count) : 0, c.Unit()) {}

XEBUnicodeString::XEBUnicodeString(std::u16string units) : units_(std::move(units)) {}

XEBUnicodeString::XEBUnicodeString(const XEBUnicodeString& other) : units_(other.units_) {}

XEBUnicodeString::XEBUnicodeString(XEBUnicodeString&& other) noexcept
    : units_(std::move(other.units_)), narrow_(other.narrow_.exchange(nullptr)) {}

XEBUnicodeString::~XEBUnicodeString() { delete narrow_.load(std::memory_order_acquire); }

XEBUnicodeString& XEBUnicodeString::operator=(const XEBUnicodeString& other) {
  if (this != &other) {
    units_ = other.units_;
    Changed();
  }
  return *this;
}

XEBUnicodeString& XEBUnicodeString::operator=(XEBUnicodeString&& other) noexcept {
  if (this != &other) {
    units_ = std::move(other.units_);
    other.units_.clear();
    delete narrow_.exchange(other.narrow_.exchange(nullptr));
  }
  return *this;
}

XEBUnicodeString& XEBUnicodeString::operator=(const char* narrow) {
  units_.clear();
  if (narrow != nullptr) xeb::utf::AppendNarrow(narrow, units_);
  Changed();
  return *this;
}

XEBUnicodeString XEBUnicodeString::FromUtf16(std::u16string units) {
  return XEBUnicodeString(std::move(units));
}

void XEBUnicodeString::Changed() { delete narrow_.exchange(nullptr); }

void XEBUnicodeString::Reset() {
  units_.clear();
  Changed();
}

XEBUnicodeString XEBUnicodeString::SubString(int start, int length) const {
  std::size_t begin = 0, count = 0;
  if (!ClampRange(start, length, units_.size(), begin, count)) return XEBUnicodeString();
  return XEBUnicodeString(units_.substr(begin, count));
}

int XEBUnicodeString::SearchSubString(const XEBUnicodeString& sub, int start,
                                      XEBSearchMode mode) const {
  const std::size_t from = start > 0 ? static_cast<std::size_t>(start) : 0;
  if (sub.units_.empty() || from >= units_.size()) return -1;
  std::size_t at;
  if (mode == XEBSearchLast) {
    at = units_.rfind(sub.units_);
    if (at != std::u16string::npos && at < from) at = std::u16string::npos;
  } else {
    at = units_.find(sub.units_, from);
  }
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

XEBUnicodeString XEBUnicodeString::Strip(XEBStripMode mode, const XEBUnicodeChar& c) const {
  const char16_t u = c.Unit();
  if (mode == XEBStripAll) {
    std::u16string kept;
    kept.reserve(units_.size());
    std::copy_if(units_.begin(), units_.end(), std::back_inserter(kept),
                 [u](char16_t x) { return x != u; });
    return XEBUnicodeString(std::move(kept));
  }
  std::size_t begin = 0, end = units_.size();
  if (mode == XEBStripLeading || mode == XEBStripBoth) {
    while (begin < end && units_[begin] == u) ++begin;
  }
  if (mode == XEBStripTrailing || mode == XEBStripBoth) {
    while (end > begin && units_[end - 1] == u) --end;
  }
  return XEBUnicodeString(units_.substr(begin, end - begin));
}

void XEBUnicodeString::Remove(int start, int count) {
  std::size_t begin = 0, n = 0;
  if (!ClampRange(start, count, units_.size(), begin, n)) return;
  units_.erase(begin, n);
  Changed();
}

void XEBUnicodeString::ToLower() {
  bool changed = false;
  const std::size_t n = units_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = units_[i];
    if (u < 0x80) {
      if (u >= u'A' && u <= u'Z') {
        units_[i] = static_cast<char16_t>(u + 32);
        changed = true;
      }
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units_[i + 1] >= 0xDC00 &&
        units_[i + 1] <= 0xDFFF) {
      const std::uint32_t cp =
          0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (units_[i + 1] - 0xDC00u);
      const std::uint32_t lower = LowerOf(cp);
      if (lower != cp) {  // supplementary characters lower to supplementary ones
        units_[i] = static_cast<char16_t>(0xD800 + ((lower - 0x10000) >> 10));
        units_[i + 1] = static_cast<char16_t>(0xDC00 + ((lower - 0x10000) & 0x3FF));
        changed = true;
      }
      ++i;
      continue;
    }
    const std::uint32_t lower = LowerOf(u);
    if (lower != u) {
      units_[i] = static_cast<char16_t>(lower);
      changed = true;
    }
  }
  if (changed) Changed();
}

XEBUnicodeString& XEBUnicodeString::Append(const XEBUnicodeString& other) {
  units_ += other.units_;
  Changed();
  return *this;
}

XEBUnicodeString& XEBUnicodeString::Append(const XEBUnicodeChar& c) {
  units_.push_back(c.Unit());
  Changed();
  return *this;
}

XEBUnicodeChar XEBUnicodeString::operator[](std::size_t index) const {
  return index < units_.size() ? XEBUnicodeChar::FromUnit(units_[index]) : XEBUnicodeChar();
}

const char* XEBUnicodeString::ConvertToChar() const {
  std::string* narrow = narrow_.load(std::memory_order_acquire);
  if (narrow != nullptr) return narrow->c_str();
  auto made = std::make_unique<std::string>();
  xeb::utf::AppendToNarrow(units_, *made);
  // Another reader may have got there first; keep its copy, which it may be using.
  if (narrow_.compare_exchange_strong(narrow, made.get(), std::memory_order_acq_rel)) {
    return made.release()->c_str();
  }
  return narrow->c_str();
}

void XEBUnicodeString::ConvertToUTF8(char* buffer, std::size_t* count) const {
  const std::size_t written = xeb::utf::EncodeStrictUtf8(units_, buffer);
  buffer[written] = '\0';
  if (count != nullptr) *count = written;
}

XEBUnicodeString operator+(const XEBUnicodeString& a, const XEBUnicodeString& b) {
  XEBUnicodeString joined(a);
  joined.Append(b);
  return joined;
}

XEBUnicodeString operator+(const XEBUnicodeString& a, const char* b) {
  return a + XEBUnicodeString(b);
}

XEBUnicodeString operator+(const char* a, const XEBUnicodeString& b) {
  return XEBUnicodeString(a) + b;
}
