// The platform's file-system functions: argument checks here, the work in the
// current xeb::FileSystem.
#include "platform/XEBFileSystem.h"

#include <string_view>

#include "DLNameWalk.h"
#include "NarrowPath.h"
#include "platform/XEBDLName.h"
#include "platform/XEBMemory.h"
#include "platform/XEBPlatformSeam.h"

namespace {

// A scheme address ("XEBDLN://" and a DLName path) is asked about as the
// real path that it stands for; ask(real) asks the file system.
template <class Ask>
HRESULT StatOf(const XEBUnicodeString& path, Ask ask) {
  // A view of known length: compared with a text literal, the literal's length
  // would be measured on every query.
  constexpr std::u16string_view kScheme = u"XEBDLN://";
  // A path shorter than the nine-unit scheme gives its whole self here and compares unequal, so
  // "/tmp" goes to ask unchanged. The match is exact by unit: a scheme in lower case counts as an
  // ordinary path.
  if (path.Utf16().substr(0, kScheme.size()) != kScheme) return ask(path);
  // A DLName alone during a walk: the folder the walk keeps is its real path.
  if (const XEBUnicodeString* folder = nullptr; xeb::StatusFolderOfAddress(path, folder)) {
    // The folder is borrowed from the walk, so it is not deleted here, unlike the string that
    // XEBGetRealPath hands over below.
    return ask(*folder);
  }
  // From here on the real path is a string of this function's own. A failed translation is
  // returned as it came, before the file system is asked anything.
  XEBUnicodeString* real = nullptr;
  const HRESULT hr = XEBGetRealPath(path, &real, 0);
  if (FAILED(hr)) return hr;
  // A success code does not prove that there is a string; without this check the next line would
  // dereference null.
  if (real == nullptr) return E_FAIL;
  // The answer is held so that the string can be deleted before returning; ask must not keep a
  // reference to it.
  const HRESULT asked = ask(*real);
  XEBDeleteString(real);
  return asked;
}

}  // namespace

HRESULT XEBSplitPath(const XEBUnicodeString* path, XEBUnicodeString* folder,
                     XEBUnicodeString* file) {
  // The file system takes references, so null pointers have to be turned away before they are
  // dereferenced. The other pointer-taking functions here follow the same order.
  if (path == nullptr || folder == nullptr || file == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().SplitPath(*path, *folder, *file);
}

// Joins in place: folder is both the first part and the result.
HRESULT XEBMakePath(XEBUnicodeString* folder, const XEBUnicodeString* name) {
  if (folder == nullptr || name == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().MakePath(*folder, *name);
}

// Joins into a new string and leaves folder as it was. The in-place MakePath works on a copy, and
// *joined is written only on success; the caller then owns the string and gives it back with
// XEBDeleteString.
HRESULT XEBMakePath(const XEBUnicodeString* folder, const XEBUnicodeString* name,
                    XEBUnicodeString** joined) {
  if (folder == nullptr || name == nullptr || joined == nullptr) return E_INVALIDARG;
  XEBUnicodeString* result = XEBNewString(*folder);
  const HRESULT hr = xeb::Current<xeb::FileSystem>().MakePath(*result, *name);
  if (FAILED(hr)) {
    XEBDeleteString(result);
    return hr;
  }
  *joined = result;
  return hr;
}

// The lambda receives the translated path, so a scheme address and a plain path reach the file
// system in the same form. If the translation fails, record is not written.
HRESULT XEBFileStat(XEBUnicodeString* path, struct stat* record, int flags) {
  if (path == nullptr || record == nullptr) return E_INVALIDARG;
  return StatOf(*path, [&](const XEBUnicodeString& real) {
    return xeb::Current<xeb::FileSystem>().FileStat(real, *record, flags);
  });
}

HRESULT XEBFileStat64(XEBUnicodeString* path, XEBStat64* record, int flags) {
  if (path == nullptr || record == nullptr) return E_INVALIDARG;
  return StatOf(*path, [&](const XEBUnicodeString& real) {
    return xeb::Current<xeb::FileSystem>().FileStat64(real, *record, flags);
  });
}

// Unlike the two stat calls above, this one passes the path on untranslated and answers a null
// record with -1 instead of an HRESULT.
XEBLibStatus XEBGetFileInfo(const XEBUnicodeString& path, struct stat* record) {
  if (record == nullptr) return -1;
  return xeb::Current<xeb::FileSystem>().GetFileInfo(path, *record);
}

HRESULT _XEBFileAccess(const XEBUnicodeString& path, int mode, int flags) {
  return xeb::Current<xeb::FileSystem>().FileAccess(path, mode, flags);
}

HRESULT XEBMayCreateIn(const XEBUnicodeString& path) {
  return xeb::Current<xeb::FileSystem>().MayCreateIn(path);
}

// Packs kind into bits 16 to 26 and detail into the low 16 bits; higher bits of either are
// dropped. The top bit is set whatever the arguments, so even (0, 0) is a failure under FAILED.
// Kind 7 with detail 2 gives 0x80070002.
HRESULT XEBConvertError(int kind, int detail) {
  const auto code = 0x80000000u | (static_cast<unsigned>(kind) & 0x7FFu) << 16 |
                    (static_cast<unsigned>(detail) & 0xFFFFu);
  return static_cast<HRESULT>(code);
}

HRESULT _XEBCreateDirectory(const XEBUnicodeString& path, int is_private) {
  return xeb::Current<xeb::FileSystem>().MakeDirectory(path, is_private);
}

HRESULT XEBRemoveDirectoryR(XEBUnicodeString* path) {
  if (path == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().RemoveDirectoryR(*path);
}

HRESULT XEBRemoveDirectoryBeneath(const XEBUnicodeString& base, const XEBUnicodeString& relative) {
  return xeb::Current<xeb::FileSystem>().RemoveDirectoryBeneath(base, relative);
}

HRESULT XEBCreateDirectoryBeneath(const XEBUnicodeString& base, const XEBUnicodeString& relative,
                                  int is_private) {
  return xeb::Current<xeb::FileSystem>().MakeDirectoryBeneath(base, relative, is_private);
}

bool XEBIsRootOrHomeFolder(const XEBUnicodeString& folder) {
  return xeb::Current<xeb::FileSystem>().IsRootOrHomeFolder(folder);
}

// On success the caller owns the string and must allow for null. On failure *path keeps its old
// value.
HRESULT XEBGetTempDirectory(XEBUnicodeString** path) {
  if (path == nullptr) return E_INVALIDARG;
  XEBUnicodeString* temp = nullptr;
  const HRESULT hr = xeb::Current<xeb::FileSystem>().GetTempDirectory(temp);
  if (FAILED(hr)) {
    // The call may have set a string before failing; deleting null does nothing, so both cases end
    // here.
    delete temp;
    return hr;
  }
  *path = temp;  // may be null: a success without a string
  return hr;
}

HRESULT XEBOpenDirectory(const char* path, XEBDirectory* dir) {
  if (path == nullptr || dir == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().OpenDirectory(path, *dir);
}

// The file system takes a narrow path, so the text is converted first, and one that cannot be
// converted is refused. narrow has to outlive the call, which reads its characters.
HRESULT XEBOpenDirectory(const XEBUnicodeString& path, XEBDirectory* dir) {
  if (dir == nullptr) return E_INVALIDARG;
  const xeb::NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().OpenDirectory(narrow.c_str(), *dir);
}

// A null length is allowed and selects ReadDirectory, which reports no length; otherwise
// ReadDirectoryEntry fills it in.
HRESULT XEBReadDirectory(XEBDirectory* dir, char* buffer, std::size_t size, int* end,
                         std::size_t* length) {
  if (dir == nullptr || buffer == nullptr || end == nullptr) return E_INVALIDARG;
  if (length == nullptr)
    return xeb::Current<xeb::FileSystem>().ReadDirectory(*dir, buffer, size, *end);
  return xeb::Current<xeb::FileSystem>().ReadDirectoryEntry(*dir, buffer, size, *end, *length);
}

// A null name falls back to the copying overload, where length may be null; with a name, length is
// required. RealFileSystem points *name into its own record buffer and leaves the caller's buffer
// unwritten, so the name must be used before the next read or the close.
HRESULT XEBReadDirectory(XEBDirectory* dir, char* buffer, std::size_t size, int* end,
                         std::size_t* length, const char** name) {
  if (name == nullptr) return XEBReadDirectory(dir, buffer, size, end, length);
  if (dir == nullptr || buffer == nullptr || end == nullptr || length == nullptr) {
    return E_INVALIDARG;
  }
  return xeb::Current<xeb::FileSystem>().ReadDirectoryName(*dir, buffer, size, *end, *length,
                                                           *name);
}

HRESULT XEBCloseDirectory(XEBDirectory* dir) {
  if (dir == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().CloseDirectory(*dir);
}

HRESULT XEBRemoveFileBeneath(const XEBUnicodeString& base, const XEBUnicodeString& name) {
  return xeb::Current<xeb::FileSystem>().RemoveFileBeneath(base, name);
}

HRESULT XEBWalkDirectoryTree(const XEBUnicodeString& top, int flags, XEBTreeVisitor& visitor) {
  // A NUL inside the path would end it early wherever it is used as a C string: "/a", NUL, "/b"
  // would start the walk at "/a".
  if (top.Utf16().find(u'\0') != std::u16string_view::npos) return E_INVALIDARG;
  return xeb::Current<xeb::FileSystem>().WalkDirectoryTree(top, flags, visitor);
}

const char* XEBGetEnv(const char* name) {
  if (name == nullptr) return nullptr;
  return xeb::Current<xeb::Environment>().GetEnv(name);
}
