// The validation services: forbidden characters of brief names, the length
// limit of a full path, and the check of a brief name against an extension.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "names/SpecialCharTable.h"
#include "platform/XEBFileSystem.h"

namespace {

// The longest full path allowed has kMaxFullPath - 1 characters.
constexpr std::int64_t kMaxFullPath = 260;

// The table's characters as UTF-16 units, made once.
const std::array<char16_t, hfs::SpecialCharTable.size()>& SpecialUnits() {
  static const auto units = [] {
    std::array<char16_t, hfs::SpecialCharTable.size()> made{};
    for (std::size_t i = 0; i < made.size(); ++i) {
      made[i] = XEBUnicodeChar(hfs::SpecialCharTable[i][0]).Unit();
    }
    return made;
  }();
  return units;
}

bool IsSpecial(char16_t unit) {
  const auto& special = SpecialUnits();
  return std::find(special.begin(), special.end(), unit) != special.end();
}

bool IsHighSurrogate(const XEBUnicodeChar& c) { return c.Unit() >= 0xD800 && c.Unit() <= 0xDBFF; }
bool IsLowSurrogate(const XEBUnicodeChar& c) { return c.Unit() >= 0xDC00 && c.Unit() <= 0xDFFF; }

}  // namespace

HRESULT HalvexFileServices::XEBCheckSpecialChar(const XEBUnicodeString& brief_name) {
  const std::u16string_view units = brief_name.Utf16();
  return std::any_of(units.begin(), units.end(), IsSpecial) ? E_FAIL : S_OK;
}

HRESULT HalvexFileServices::XEBRemoveSpecialChar(const XEBUnicodeString& brief_name,
                                                 XEBUnicodeString& cleaned_name) {
  const int size = brief_name.GetLengthInChar();
  if (size <= 0) return S_OK;
  // One pass drops every forbidden character (the same text as stripping
  // each in turn), then the spaces at both ends go.
  const std::u16string_view units = brief_name.Utf16();
  std::u16string kept;
  kept.reserve(units.size());
  std::copy_if(units.begin(), units.end(), std::back_inserter(kept),
               [](char16_t unit) { return !IsSpecial(unit); });
  const bool removed = kept.size() < units.size();
  XEBUnicodeString cleaned =
      XEBUnicodeString::FromUtf16(std::move(kept)).Strip(XEBStripBoth, XEBUnicodeChar(' '));
  // Decided before the assignment: the cleaned name may be the brief name
  // itself.
  const bool unchanged = !removed && cleaned.GetLengthInChar() >= size;
  cleaned_name = std::move(cleaned);
  return unchanged ? S_FALSE : S_OK;
}

HRESULT HalvexFileServices::CheckFilePathLength(XEBUnicodeString& folder,
                                                XEBUnicodeString& file_name,
                                                XEBUnicodeString& extension,
                                                XEBUnicodeString& shortened_name) {
  // The full path is folder, backslash, file name, dot, extension; the
  // backslash and the dot count only when the folder and the extension do
  // not bring them. Only lengths are needed, so the full path is never made.
  const std::int64_t folder_size = folder.GetLengthInChar();
  const std::int64_t extension_size = extension.GetLengthInChar();
  const bool ends_in_backslash =
      folder_size > 0 && folder[static_cast<std::size_t>(folder_size - 1)] == hfs::BackslashChar;
  const bool starts_with_dot = extension_size > 0 && extension[0] == hfs::DotChar;
  const std::int64_t folder_part = folder_size + (ends_in_backslash ? 0 : 1);
  const std::int64_t extension_part = extension_size + (starts_with_dot ? 0 : 1);
  const std::int64_t name_size = file_name.GetLengthInChar();
  // What the file system holds of NAME.EXT as one file name (Linux: 255
  // bytes), so that an answer that fits can also be created.
  XEBUnicodeString tail(starts_with_dot ? "" : ".");
  tail.Append(extension);
  const std::ptrdiff_t held = XEBFileNameUnitsThatFit(file_name, tail);
  const bool path_fits = folder_part + name_size + extension_part < kMaxFullPath;
  if (path_fits && held >= name_size) return S_OK;

  const std::int64_t room = kMaxFullPath - folder_part - extension_part;
  if (room <= 0 || held < 0) return E_FAIL;
  // A cut between the two units of a surrogate pair would leave half a
  // character, which is not text: such a cut keeps one unit less.
  int kept = static_cast<int>(std::min<std::int64_t>(room - 1, held));
  if (kept > 0 && kept < file_name.GetLengthInChar() &&
      IsHighSurrogate(file_name[static_cast<std::size_t>(kept - 1)]) &&
      IsLowSurrogate(file_name[static_cast<std::size_t>(kept)])) {
    --kept;
  }
  shortened_name = file_name.SubString(0, kept);
  return S_FALSE;
}

HRESULT HalvexFileServices::ValidateFormat(XEBUnicodeString& brief_name,
                                           XEBUnicodeString& extension,
                                           XEBUnicodeString& message_key) {
  if (brief_name.GetLengthInChar() == 0 || brief_name == extension) {
    message_key = "InvalidBriefName";
    return E_INVALIDARG;
  }
  if (extension.GetLengthInChar() == 0) return E_INVALIDARG;
  // The extension may stand anywhere in the name (part1.prt.old keeps it)
  // and is appended as given, with no dot added.
  if (brief_name.SearchSubString(extension, 0, XEBSearchFirst) == -1) brief_name.Append(extension);
  if (FAILED(XEBCheckSpecialChar(brief_name))) {
    message_key = "InvalidBriefName_SpecialChar";
    return E_INVALIDARG;
  }
  return S_OK;
}
