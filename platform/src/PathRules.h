// Path rules that both operating-system folders share: which characters
// separate, the native one that joins write, and the checks on the
// components of a path resolved beneath an anchor folder. Text only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SystemRules.h"

namespace xeb {

using system::kMaxFileNameBytes;
using system::kNativeSeparator;

// Separators of the text rules: both, on every platform.
inline bool IsAnySeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Separators that the operating system itself takes: '/' on Linux, where '\'
// is an ordinary file-name character; both on Windows. For narrow, wide and
// UTF-16 text alike.
template <class Char>
bool IsNativeSeparator(Char c) {
  return c == Char('/') || (system::kBackslashSeparates && c == Char('\\'));
}

// "." or "..", the entries every folder lists for itself and its parent.
template <class Char>
bool IsDotOrDotDot(const Char* name) {
  return name[0] == Char('.') &&
         (name[1] == Char('\0') || (name[1] == Char('.') && name[2] == Char('\0')));
}

// A component no walk beneath an anchor may take: empty, "." or "..".
template <class Char>
bool IsBadComponent(std::basic_string_view<Char> component) {
  const Char dots[] = {Char('.'), Char('.')};
  return component.empty() || component == std::basic_string_view<Char>(dots, 1) ||
         component == std::basic_string_view<Char>(dots, 2);
}

// Cuts relative into its components at the native separators. False when
// any component is bad (so also for "", "/x", "x/" and "x//y"); parts then
// holds what came before it.
template <class Char>
bool SplitComponents(std::basic_string_view<Char> relative,
                     std::vector<std::basic_string<Char>>& parts) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < relative.size() && !IsNativeSeparator(relative[end])) ++end;
    const std::basic_string_view<Char> part = relative.substr(start, end - start);
    if (IsBadComponent(part)) return false;
    parts.emplace_back(part);
    if (end == relative.size()) return true;
    start = end + 1;
  }
}

// Per operating system: the length in UTF-16 units of the root path begins
// with (XEBPathRootLength of XEBFileSystem.h); the form in which two paths
// are compared for containment (on Windows the full path, without the
// \\?\ prefix; on Linux the text itself, its leading slashes made one), false
// when path has none; and whether two components name the same entry (on
// Windows without regard to case, as the file system compares them; exactly
// on Linux).
std::size_t RootLength(std::u16string_view path);
bool ComparableForm(std::u16string_view path, std::u16string& form);
bool SameComponent(std::u16string_view a, std::u16string_view b);

}  // namespace xeb
