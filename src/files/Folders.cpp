// Folder chains and working folders in the temporary directory.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBUuid.h"

namespace {

// ERROR_ALREADY_EXISTS as a result code: what a creation answers for a folder
// that is there already.

// The chain walk cuts paths at the operating system's own separator: on
// POSIX the backslash is an ordinary file-name character.
#if defined(_WIN32)
const XEBUnicodeChar& ChainSeparator() { return hfs::BackslashChar; }
constexpr char16_t kNativeSeparator = u'\\';
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
#else
const XEBUnicodeChar& ChainSeparator() { return hfs::SlashChar; }
constexpr char16_t kNativeSeparator = u'/';
bool IsSeparator(char16_t c) { return c == u'/'; }
#endif

// Creates one folder of a chain. A folder that is there already, made by
// another caller since it was found missing or named twice by a trailing
// separator, is what the chain asked for.
HRESULT CreateChainFolder(const XEBUnicodeString& path) {
  const HRESULT hr = _XEBCreateDirectory(path);
  return SUCCEEDED(hr) || hr == XEB_E_ALREADY_EXISTS ? S_OK : E_FAIL;
}

// The temporary directory's string, which the platform hands over.
using OwnedString = std::unique_ptr<XEBUnicodeString>;

// A path taken apart lexically: its root (leading separators, and a drive on
// Windows) and its components, with empty and "." components dropped and each
// ".." taking away the component before it (or nothing, at a root).
struct Components {
  std::u16string root;
  std::vector<std::u16string_view> parts;
};

Components Normalise(const std::u16string& path) {
  Components out;
  std::size_t i = 0;
#if defined(_WIN32)
  if (path.size() >= 2 && path[1] == u':') i = 2;
#endif
  while (i < path.size() && IsSeparator(path[i])) ++i;
  out.root.assign(path, 0, i);
  for (char16_t& c : out.root) {
    if (IsSeparator(c)) c = kNativeSeparator;
  }
  const std::u16string_view rest = std::u16string_view(path).substr(i);
  std::size_t begin = 0;
  while (begin <= rest.size()) {
    std::size_t stop = begin;
    while (stop < rest.size() && !IsSeparator(rest[stop])) ++stop;
    const std::u16string_view part = rest.substr(begin, stop - begin);
    if (part == u"..") {
      if (!out.parts.empty() && out.parts.back() != u"..") {
        out.parts.pop_back();
      } else if (out.root.empty()) {
        out.parts.push_back(part);  // a relative path may climb; a root cannot
      }
    } else if (!part.empty() && part != u".") {
      out.parts.push_back(part);
    }
    begin = stop + 1;
  }
  return out;
}

// Whether name could lead out of the folder it is joined onto: an absolute
// name, or one with a ".." component under either separator.
bool EscapesFolder(const XEBUnicodeString& name) {
  const std::u16string& units = name.Utf16();
  if (units.front() == u'/' || units.front() == u'\\') return true;
#if defined(_WIN32)
  if (units.size() >= 2 && units[1] == u':') return true;
#endif
  std::size_t begin = 0;
  while (begin <= units.size()) {
    std::size_t stop = begin;
    while (stop < units.size() && units[stop] != u'/' && units[stop] != u'\\') ++stop;
    if (std::u16string_view(units).substr(begin, stop - begin) == u"..") return true;
    begin = stop + 1;
  }
  return false;
}

}  // namespace

HRESULT HalvexFileServices::TestFolders(XEBUnicodeString& folder) {
  struct stat record {};
  if (XEBGetFileInfo(folder, &record) == 0) return S_OK;
  return _createFolders(folder);
}

HRESULT HalvexFileServices::_createFolders(XEBUnicodeString& folder) {
  XEBUnicodeString parent(folder);
  const XEBUnicodeString separator(ChainSeparator(), 1);
  const int cut = parent.SearchSubString(separator, 0, XEBSearchLast);
  if (cut >= 0) {
    // The root keeps its separator ("/", or a drive's "C:\", since "C:" is
    // the drive's current folder), so a folder right under it can be made.
#if defined(_WIN32)
    const bool at_root = cut == 2 && folder.Utf16()[1] == u':';
#else
    const bool at_root = cut == 0;
#endif
    const int keep = at_root ? cut + 1 : cut;
    parent.Remove(keep, parent.GetLengthInChar() - keep);
  }

  struct stat record {};
  if (XEBGetFileInfo(parent, &record) != -1) return CreateChainFolder(folder);
  if (parent == folder) return E_FAIL;
  const HRESULT made = _createFolders(parent);
  if (FAILED(made)) return made;
  return CreateChainFolder(folder);
}

HRESULT HalvexFileServices::CreateTemporaryFolder(const XEBUnicodeString& name,
                                                  XEBUnicodeString& full_path,
                                                  XEBUnicodeString& folder_name,
                                                  unsigned char unique) {
  if (name.GetLengthInChar() == 0 || EscapesFolder(name)) return E_INVALIDARG;

  XEBUnicodeString* temp_raw = nullptr;
  const HRESULT queried = XEBGetTempDirectory(&temp_raw);
  const OwnedString temp(temp_raw);
  if (FAILED(queried)) return queried;
  if (!temp) return E_FAIL;

  if (unique != 0) {
    const XEBUuid id;
    char text[260];
    std::memset(text, 0, sizeof text);
    id.UUID_to_chaine(text, sizeof text);
    folder_name = name + hfs::UniqueNameSeparator + text;
  } else {
    folder_name = name;
  }

  XEBUnicodeString joined(*temp);
  HRESULT result = XEBMakePath(&joined, &folder_name);
  if (FAILED(result)) return result;
  if (joined.GetLengthInChar() == 0) return result;
  // Private to the user: nobody else may look into a working folder.
  result = _XEBCreateDirectory(joined, 1);
  if (SUCCEEDED(result)) full_path = joined;
  return result;
}

HRESULT HalvexFileServices::CreateUniqueTemporaryFolder(const XEBUnicodeString& name,
                                                        XEBUnicodeString& full_path,
                                                        XEBUnicodeString& folder_name) {
  return CreateTemporaryFolder(name, full_path, folder_name, 1);
}

HRESULT HalvexFileServices::DeleteTemporaryFolder(const XEBUnicodeString& path) {
  if (path.GetLengthInChar() == 0) return E_FAIL;

  XEBUnicodeString* temp_raw = nullptr;
  const HRESULT queried = XEBGetTempDirectory(&temp_raw);
  const OwnedString temp(temp_raw);
  if (FAILED(queried) || !temp || temp->GetLengthInChar() == 0) return E_FAIL;

  // Judged on whole components: the folder must lie strictly inside the
  // temporary directory once "." and ".." are resolved as text.
  const Components base = Normalise(temp->Utf16());
  const Components target = Normalise(path.Utf16());
  if (target.root != base.root || target.parts.size() <= base.parts.size()) return E_FAIL;
  for (std::size_t i = 0; i < base.parts.size(); ++i) {
    if (target.parts[i] != base.parts[i]) return E_FAIL;
  }

  // The removal resolves the rest beneath the temporary directory without
  // following links, so nothing planted on the way can lead it out.
  std::u16string relative;
  for (std::size_t i = base.parts.size(); i < target.parts.size(); ++i) {
    if (!relative.empty()) relative.push_back(kNativeSeparator);
    relative.append(target.parts[i]);
  }
  return XEBRemoveDirectoryBeneath(*temp, XEBUnicodeString::FromUtf16(std::move(relative)));
}
