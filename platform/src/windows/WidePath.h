// The wide form of a path handed to Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/XEBUnicodeString.h"

namespace xeb::win {

// Absolute paths of this many UTF-16 units or more take the long form. The
// classic limit is MAX_PATH (260 with the NUL), but CreateDirectoryW already
// refuses 248, so the long form starts there for every call alike.
inline constexpr std::size_t kLongPathFrom = 248;

// The long form of an absolute path: "\\?\" in front of a drive path,
// "\\?\UNC\" in place of the two backslashes of a UNC path, after the path is
// made full as Windows makes it (GetFullPathNameW: '/' becomes '\', "." and
// ".." components are resolved, runs of separators collapse), since the long
// form is passed to the file system as it stands. A path already in the
// long or device form ("\\?\", "\\.\") is given back unchanged, and so is
// one Windows cannot make full.
//
//   C:/data/./a/../b  =>  \\?\C:\data\b
//   \\srv\share\x     =>  \\?\UNC\srv\share\x
std::wstring LongPathForm(std::wstring_view path);

// Whether path is absolute: "X:\" or "X:/" (a drive path) or two separators
// and more (a UNC path), but not already in the long or device form.
bool TakesLongForm(std::wstring_view path);

// How a WidePath treats separators at the end of the path.
enum class TrailingSeparators {
  kKeep,
  // Dropped, except the one of a root ("\", "C:\"): the status calls of old
  // runtimes refuse "C:\dir\".
  kDrop,
};

// The wide form of a path for one Windows call, written into a buffer on the
// stack when it fits and onto the heap only beyond. Every call that hands a
// path to Windows goes through it, so that a NUL never reaches Windows and a
// long absolute path always goes in its long form (LongPathForm) at
// kLongPathFrom units or more.
class WidePath {
 public:
  explicit WidePath(const XEBUnicodeString& path,
                    TrailingSeparators trailing = TrailingSeparators::kKeep);
  explicit WidePath(std::wstring_view path,
                    TrailingSeparators trailing = TrailingSeparators::kKeep);
  // Narrow text: UTF-8, a lone surrogate as its WTF-8 bytes.
  explicit WidePath(std::string_view narrow,
                    TrailingSeparators trailing = TrailingSeparators::kKeep);
  WidePath(const WidePath&) = delete;
  WidePath& operator=(const WidePath&) = delete;

  // False when the path holds a NUL anywhere: Windows would see only the part
  // in front of it and act on another file. c_str() is then null.
  bool ok() const { return text_ != nullptr; }
  const wchar_t* c_str() const { return text_; }
  std::wstring_view view() const { return {text_ != nullptr ? text_ : L"", size_}; }

  // Paths of fewer units than this that need no long form stay on the stack.
  static constexpr std::size_t kStackUnits = 300;

 private:
  void Take(std::wstring_view path, TrailingSeparators trailing);

  wchar_t stack_[kStackUnits];
  std::wstring heap_;
  const wchar_t* text_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace xeb::win
