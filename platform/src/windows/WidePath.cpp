/*
 * Turns a path into NUL-terminated wide text for a Windows call. The constructors bring their
 * input to a wide view and pass it to Take, which trims it if asked, picks the long form by length
 * and kind, and stores the result on the stack or heap. text_ is set last, so a path refused on
 * the way leaves it null, which is what ok() tests.
 */
#include "windows/WidePath.h"

#include <windows.h>

#include <cstring>

#include "PathRules.h"
#include "Utf.h"

namespace xeb::win {
namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "\\?\", "\\.\" and "\??\" (also spelt with slashes after the first two):
// forms Windows passes on without making them full.
bool IsLongOrDeviceForm(std::wstring_view path) {
  return path.size() >= 4 && IsSlash(path[0]) && IsSlash(path[3]) &&
         ((IsSlash(path[1]) && (path[2] == L'?' || path[2] == L'.')) ||
          (path[1] == L'?' && path[2] == L'?'));
}

// The separators of a root (\, C:\, \\?\C:\, \\srv\share\) stay: \\?\C: names
// the volume's device, not its root folder.
std::wstring_view WithoutTrailing(std::wstring_view path) {
  // With a root of 3 units, "C:\dir\\" shrinks from 8 units to 6, while "C:\" stays whole. The n >
  // 1 test keeps a lone separator whatever the root length.
  const std::size_t root =
      RootLength(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
  std::size_t n = path.size();
  while (n > root && n > 1 && IsSlash(path[n - 1])) --n;
  return path.substr(0, n);
}

}  // namespace

bool TakesLongForm(std::wstring_view path) {
  // Has to come first: "\\?\C:\x" also passes the UNC test below, as '?' is no separator, and
  // would get a second prefix.
  if (IsLongOrDeviceForm(path)) return false;
  const bool drive =
      path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSlash(path[2]);
  const bool unc = path.size() >= 3 && IsSlash(path[0]) && IsSlash(path[1]) && !IsSlash(path[2]);
  return drive || unc;
}

std::wstring LongPathForm(std::wstring_view path) {
  // The copy supplies the terminating NUL, which a view need not have.
  std::wstring given(path);
  if (!TakesLongForm(given)) return given;
  std::wstring full(given.size() + 1, L'\0');
  DWORD length =
      GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {  // too small: length is the size needed
    full.assign(length, L'\0');
    length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  // On success length leaves out the NUL and so is below the buffer size; an equal or larger value
  // means the path still did not fit.
  if (length == 0 || length >= full.size()) return given;
  full.resize(length);
  // Testing for backslashes alone is enough, since GetFullPathNameW has already turned slashes
  // into them.
  if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

WidePath::WidePath(const XEBUnicodeString& path, TrailingSeparators trailing) {
  const std::u16string_view units = path.Utf16();
  Take(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()), trailing);
}

WidePath::WidePath(std::wstring_view path, TrailingSeparators trailing) { Take(path, trailing); }

WidePath::WidePath(std::string_view narrow, TrailingSeparators trailing) {
  if (narrow.find('\0') != std::string_view::npos) return;
  std::u16string units;
  utf::AppendNarrow(narrow, units);
  Take(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()), trailing);
}

void WidePath::Take(std::wstring_view path, TrailingSeparators trailing) {
  if (path.find(L'\0') != std::wstring_view::npos) return;
  if (trailing == TrailingSeparators::kDrop) path = WithoutTrailing(path);
  // The length counts after trimming. A drive path of 248 units goes to the heap in long form; a
  // relative one stays on the stack up to 299 units, the last slot being for the NUL.
  if (path.size() >= kLongPathFrom && TakesLongForm(path)) {
    heap_ = LongPathForm(path);
  } else if (path.size() < kStackUnits) {
    std::memcpy(stack_, path.data(), path.size() * sizeof(wchar_t));
    stack_[path.size()] = L'\0';
    text_ = stack_;
    size_ = path.size();
    return;
  } else {
    heap_.assign(path);
  }
  // Taken only once heap_ has its final text, as assigning to it can move the buffer.
  text_ = heap_.c_str();
  size_ = heap_.size();
}

}  // namespace xeb::win
