// The path rules the platform exports, on text alone; what differs between
// the operating systems comes from PathRules.h and each system's folder.
#include "PathRules.h"

#include "platform/XEBFileSystem.h"

namespace xeb {
namespace {

// The components of path behind its root, without empty and "." ones; ".."
// stays a component of its own, never taken as a step back.
std::vector<std::u16string_view> Components(std::u16string_view rest) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsNativeSeparator(rest[end])) ++end;
    const std::u16string_view part = rest.substr(start, end - start);
    if (!part.empty() && part != u".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// The bytes of the narrow form of the character at units[i], and in units
// how many units it takes.
std::size_t NarrowBytes(std::u16string_view text, std::size_t i, std::size_t& units) {
  const char16_t unit = text[i];
  units = 1;
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
      text[i + 1] <= 0xDFFF) {
    units = 2;
    return 4;
  }
  if (unit >= 0xDC80 && unit <= 0xDCFF) return 1;  // a byte that was not UTF-8
  return 3;
}

}  // namespace
}  // namespace xeb

std::ptrdiff_t XEBFileNameUnitsThatFit(const XEBUnicodeString& name_text,
                                       const XEBUnicodeString& tail_text) {
  const std::u16string_view name = name_text.Utf16(), tail = tail_text.Utf16();
  if (xeb::kMaxFileNameBytes == 0) return static_cast<std::ptrdiff_t>(name.size());
  std::size_t units = 0, used = 0;
  for (std::size_t i = 0; i < tail.size(); i += units) used += xeb::NarrowBytes(tail, i, units);
  if (used > xeb::kMaxFileNameBytes) return -1;
  std::size_t kept = 0;
  while (kept < name.size()) {
    const std::size_t bytes = xeb::NarrowBytes(name, kept, units);
    if (used + bytes > xeb::kMaxFileNameBytes) break;
    used += bytes;
    kept += units;
  }
  return static_cast<std::ptrdiff_t>(kept);
}

char16_t XEBNativeSeparator() { return xeb::kNativeSeparator; }

bool XEBIsNativeSeparator(char16_t c) { return xeb::IsNativeSeparator(c); }

std::size_t XEBPathRootLength(const XEBUnicodeString& path) {
  return xeb::RootLength(path.Utf16());
}

bool XEBPathBelow(const XEBUnicodeString& folder, const XEBUnicodeString& path,
                  XEBUnicodeString& remainder) {
  std::u16string base, target;
  if (!xeb::ComparableForm(folder.Utf16(), base) || !xeb::ComparableForm(path.Utf16(), target)) {
    return false;
  }
  const std::u16string_view b(base), t(target);
  const std::size_t base_root = xeb::RootLength(b), target_root = xeb::RootLength(t);
  if (!xeb::SameComponent(b.substr(0, base_root), t.substr(0, target_root))) return false;
  const auto base_parts = xeb::Components(b.substr(base_root));
  const auto target_parts = xeb::Components(t.substr(target_root));
  if (target_parts.size() <= base_parts.size()) return false;
  for (std::size_t i = 0; i < base_parts.size(); ++i) {
    if (!xeb::SameComponent(base_parts[i], target_parts[i])) return false;
  }
  std::u16string rest;
  for (std::size_t i = base_parts.size(); i < target_parts.size(); ++i) {
    if (target_parts[i] == u"..") return false;
    if (!rest.empty()) rest.push_back(xeb::kNativeSeparator);
    rest.append(target_parts[i]);
  }
  remainder = XEBUnicodeString::FromUtf16(std::move(rest));
  return true;
}

const char* XEBTempDirectorySetting() { return xeb::system::kTempDirectorySetting; }
