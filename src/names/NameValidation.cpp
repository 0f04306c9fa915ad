// The validation services: forbidden characters of brief names, the length
// limit of a full path, and the check of a brief name against an extension.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "names/SpecialCharTable.h"

namespace {

// The longest full path allowed has kMaxFullPath - 1 characters.
constexpr std::int64_t kMaxFullPath = 260;

// The table's characters as UTF-16 units, made once per call rather than once
// per character of the name.
std::array<char16_t, hfs::SpecialCharTable.size()> SpecialUnits() {
  std::array<char16_t, hfs::SpecialCharTable.size()> units{};
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = XEBUnicodeChar(hfs::SpecialCharTable[i][0]).Unit();
  }
  return units;
}

}  // namespace

HRESULT HalvexFileServices::XEBCheckSpecialChar(const XEBUnicodeString& brief_name) {
  if (brief_name.GetLengthInChar() <= 0) return S_OK;
  const std::u16string& units = brief_name.Utf16();
  for (const char* entry : hfs::SpecialCharTable) {
    if (units.find(XEBUnicodeChar(entry[0]).Unit()) != std::u16string::npos) return E_FAIL;
  }
  return S_OK;
}

HRESULT HalvexFileServices::XEBRemoveSpecialChar(const XEBUnicodeString& brief_name,
                                                 XEBUnicodeString& cleaned_name) {
  const int size = brief_name.GetLengthInChar();
  if (size <= 0) return S_OK;
  // One pass drops every forbidden character, then the spaces at both ends
  // go; the same text as stripping each character in turn, without a text
  // per character.
  const std::u16string& units = brief_name.Utf16();
  const char16_t space = XEBUnicodeChar(' ').Unit();
  const auto special = SpecialUnits();
  std::u16string kept;
  kept.reserve(units.size());
  bool removed = false;
  for (const char16_t unit : units) {
    if (std::find(special.begin(), special.end(), unit) != special.end()) {
      removed = true;
    } else {
      kept.push_back(unit);
    }
  }
  const std::size_t first = kept.find_first_not_of(space);
  if (first == std::u16string::npos) {
    kept.clear();
  } else {
    kept.erase(kept.find_last_not_of(space) + 1);
    kept.erase(0, first);
  }
  // Decided before the assignment: the cleaned name may be the brief name
  // itself.
  const bool unchanged = !removed && kept.size() >= static_cast<std::size_t>(size);
  cleaned_name = XEBUnicodeString::FromUtf16(std::move(kept));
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
  if (folder_part + file_name.GetLengthInChar() + extension_part < kMaxFullPath) return S_OK;

  const std::int64_t room = kMaxFullPath - folder_part - extension_part;
  if (room <= 0) return E_FAIL;
  shortened_name = file_name.SubString(0, static_cast<int>(room - 1));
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
