// Questions about one file or path on disk: existence, read-only state, size,
// creation date, readability and whether a new file may be written.
#include <sys/stat.h>

#include <cstdint>

#include "HalvexFileServices.h"
#include "frame/ModuleConstants.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBMsgCatalog.h"
#include "platform/XEBTime.h"

namespace {

// The regular-file bit of st_mode, tested as a single bit.
constexpr unsigned kRegularFileBit = 0x8000;

// A path names an existing file when its status shows the regular-file bit,
// or when the short status failed only because the file is too large for it.
unsigned char NamesExistingFile(HRESULT hr, const struct stat& record) {
  if (hr == XEB_E_BUFFER_OVERFLOW) return 1;
  return SUCCEEDED(hr) && (static_cast<unsigned>(record.st_mode) & kRegularFileBit) != 0 ? 1 : 0;
}

unsigned char FileExistsAt(XEBUnicodeString& path) {
  // Only the mode is read, so only the mode is preset: zeroing the whole
  // record is a measurable part of a query that hits the kernel's caches.
  struct stat record;
  record.st_mode = 0;
  const HRESULT hr = XEBFileStat(&path, &record, 1);
  return NamesExistingFile(hr, record);
}

XEBUnicodeString Joined(const XEBUnicodeString& folder, const XEBUnicodeString& file_name) {
  XEBUnicodeString joined(folder);
  XEBMakePath(&joined, &file_name);  // its result is not looked at: the status query decides
  return joined;
}

}  // namespace

unsigned char HalvexFileServices::IsFileAlreadyExist(XEBUnicodeString& folder,
                                                     XEBUnicodeString& file_name) {
  XEBUnicodeString joined = Joined(folder, file_name);
  return FileExistsAt(joined);
}

unsigned char HalvexFileServices::IsFileAlreadyExist(XEBUnicodeString& full_path) {
  if (full_path.GetLengthInChar() == 0) return 0;
  return FileExistsAt(full_path);
}

unsigned char HalvexFileServices::IsFileReadOnly(XEBUnicodeString& folder,
                                                 XEBUnicodeString& file_name) {
  XEBUnicodeString joined = Joined(folder, file_name);
  if (FileExistsAt(joined) != 1) return 0;
  // A file that may not even be read is not called read-only.
  if (FAILED(_XEBFileAccess(joined, XEB_ACCESS_READ, 0))) return 0;
  return FAILED(_XEBFileAccess(joined, XEB_ACCESS_WRITE, 0)) ? 1 : 0;
}

HRESULT HalvexFileServices::GetFileSize(XEBUnicodeString& path, double& size_kib) {
  if (path.GetLengthInChar() == 0) return E_INVALIDARG;
  XEBStat64 record{};
  const HRESULT hr = XEBFileStat64(&path, &record, 1);
  if (FAILED(hr)) return hr;
  // Whole kibibytes, cut in integers before the conversion.
  size_kib = static_cast<double>(static_cast<std::int64_t>(record.st_size) / 1024);
  return hr;
}

HRESULT HalvexFileServices::GetFileDateOfCreation(XEBUnicodeString& path, XEBUnicodeString& date) {
  if (path.GetLengthInChar() == 0) return E_INVALIDARG;
  XEBStat64 record{};
  const HRESULT hr = XEBFileStat64(&path, &record, 1);
  if (FAILED(hr)) return hr;
  const XEBUnicodeString format("%m/%d/%y %H:%M");
  const XEBTime created(static_cast<std::int64_t>(record.st_ctime));
  date = created.ConvertToString(format, 0);
  return hr;
}

HRESULT HalvexFileServices::IsFullFilePathAvailable(XEBUnicodeString& full_path,
                                                    unsigned char& exists) {
  exists = 0;
  XEBUnicodeString folder, file_name;
  XEBSplitPath(&full_path, &folder, &file_name);
  if (folder.GetLengthInChar() == 0 || file_name.GetLengthInChar() == 0) return E_FAIL;
  exists = IsFileAlreadyExist(full_path);
  return S_OK;
}

HRESULT HalvexFileServices::IsPathAvailable(XEBUnicodeString& path, unsigned char& available) {
  available = 1;
  const HRESULT hr = XEBFileAccess(&path, XEB_ACCESS_READ, 0);
  if (FAILED(hr)) available = 0;
  // A path of one character at most is never taken for an available one.
  if (path.GetLengthInChar() <= 1) available = 0;
  return hr;
}

HRESULT HalvexFileServices::ValidateFileAccess(XEBUnicodeString& folder,
                                               XEBUnicodeString& file_name,
                                               XEBUnicodeString& message) {
  HRESULT result = S_OK;
  if (IsFileReadOnly(folder, file_name) == 1) {
    message = XEBMsgCatalog::BuildMessage(hfs::CopyAsNewCatalog, XEBString("InvalidRights"),
                                          nullptr, 0, XEBUnicodeString(), nullptr);
    result = E_INVALIDARG;
  }
  // A second, separate query: an existing target is refused whatever its rights.
  if (IsFileAlreadyExist(folder, file_name) == 1) result = E_FAIL;
  return result;
}
