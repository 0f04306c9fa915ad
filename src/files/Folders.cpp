// Folder chains and working folders in the temporary directory.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBUuid.h"

namespace {

// Whether a folder is at path, a final link followed as mkdir -p follows it.
bool IsFolder(const XEBUnicodeString& path) {
  XEBUnicodeString asked = path;
  XEBStat64 status{};
  return SUCCEEDED(XEBFileStat64(&asked, &status, 1)) && S_ISDIR(status.st_mode);
}

// Creates one folder of a chain: one on the way to the last (on_the_way)
// keeps its owner's write and search whatever the umask, so that the next
// can be made in it. A folder that is there already, made by another caller
// since it was found missing or named twice by a trailing separator, is what
// the chain asked for; anything else there (a file, a link to nothing) is not.
HRESULT CreateChainFolder(const XEBUnicodeString& path, bool on_the_way) {
  const HRESULT hr = _XEBCreateDirectory(path, on_the_way ? XEB_FOLDER_ON_THE_WAY : 0);
  if (SUCCEEDED(hr)) return S_OK;
  return hr == XEB_E_ALREADY_EXISTS && IsFolder(path) ? S_OK : E_FAIL;
}

// The temporary directory's string, which the platform hands over.
using OwnedString = std::unique_ptr<XEBUnicodeString>;

// Whether name could lead out of the folder it is joined onto: an absolute
// name (a root as the platform reads one, or a leading separator of either
// kind), or one with a ".." component under either separator.
bool EscapesFolder(const XEBUnicodeString& name) {
  const std::u16string_view units = name.Utf16();
  if (units.front() == u'/' || units.front() == u'\\' || XEBPathRootLength(name) != 0) return true;
  std::size_t begin = 0;
  while (begin <= units.size()) {
    std::size_t stop = begin;
    while (stop < units.size() && units[stop] != u'/' && units[stop] != u'\\') ++stop;
    if (std::u16string_view(units).substr(begin, stop - begin) == u"..") return true;
    begin = stop + 1;
  }
  return false;
}

bool IsThere(const std::u16string& units, std::size_t length) {
  struct stat record {};
  return XEBGetFileInfo(XEBUnicodeString::FromUtf16(units.substr(0, length)), &record) != -1;
}

}  // namespace

HRESULT HalvexFileServices::TestFolders(XEBUnicodeString& folder) {
  struct stat record {};
  // Something there is left alone; a link that leads nowhere is no folder
  // and cannot become one (its creation would answer "already exists").
  if (XEBGetFileInfo(folder, &record) == 0) {
    XEBUnicodeString asked = folder;
    XEBStat64 followed{};
    return SUCCEEDED(XEBFileStat64(&asked, &followed, 1)) ? S_OK : E_FAIL;
  }
  return _createFolders(folder);
}

// The chain is walked without recursion, in time and memory linear in the
// path's length (the recursion of one call per level that the walk once was
// crashed on 6,000 levels). A parent is the path up to one of its
// separators (the operating system's: on Windows both), a root keeping its
// own ("/", "C:\\"). What is there only shrinks towards the inside, so the
// innermost parent that is there is found by asking 1, 2, 4, ... levels up
// and halving the last gap: the direct parent is asked first, as one step
// of the walk would, and a path of 40,000 levels needs some 30 questions.
HRESULT HalvexFileServices::_createFolders(XEBUnicodeString& folder) {
  const std::u16string units(folder.Utf16());
  const std::size_t root = XEBPathRootLength(folder);
  std::vector<std::size_t> parents;  // where each parent ends, outermost first
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!XEBIsNativeSeparator(units[i])) continue;
    const std::size_t end = i < root ? root : i;
    if (end < units.size() && (parents.empty() || parents.back() != end)) parents.push_back(end);
  }
  if (parents.empty()) {
    // Its own parent: made only if it is there after all.
    return IsThere(units, units.size()) ? CreateChainFolder(folder, false) : E_FAIL;
  }

  std::size_t missing = parents.size();  // parents from here inwards are not there
  std::size_t there = missing;           // the innermost parent found there
  for (std::size_t step = 1;; step *= 2) {
    const std::size_t probe = step < missing ? missing - step : 0;
    if (IsThere(units, parents[probe])) {
      there = probe;
      break;
    }
    missing = probe;
    if (probe == 0) return E_FAIL;  // no parent at all: nothing is created
  }
  while (missing - there > 1) {
    const std::size_t middle = there + (missing - there) / 2;
    if (IsThere(units, parents[middle])) {
      there = middle;
    } else {
      missing = middle;
    }
  }

  // From the outermost missing folder inwards; the first that cannot be
  // made ends the walk, and those made before it stay.
  // A parent that only separators follow is the folder itself, named with
  // a trailing one: it gets the last folder's mode.
  std::size_t last = units.size();
  while (last > root && XEBIsNativeSeparator(units[last - 1])) --last;
  for (std::size_t i = there + 1; i < parents.size(); ++i) {
    const bool on_the_way = parents[i] < last;
    if (FAILED(CreateChainFolder(XEBUnicodeString::FromUtf16(units.substr(0, parents[i])),
                                 on_the_way))) {
      return E_FAIL;
    }
  }
  return CreateChainFolder(folder, false);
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
  // Made beneath a handle on the temporary directory without following a
  // link, so that a link planted there cannot place it elsewhere; private to
  // the user: nobody else may look into a working folder.
  result = XEBCreateDirectoryBeneath(*temp, folder_name, 1);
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

  // Judged on the spelling of both as the operating system reads it, never
  // on a normalisation of the temporary directory's text: the removal then
  // resolves the rest beneath a handle on that same directory, without
  // following links, so what it removes is what the path names.
  XEBUnicodeString below;
  if (!XEBPathBelow(*temp, path, below)) return E_FAIL;
  // A temporary directory of "/" or of the home folder would hand every
  // path beneath it to the caller.
  if (XEBIsRootOrHomeFolder(*temp)) return E_FAIL;
  return XEBRemoveDirectoryBeneath(*temp, below);
}
