// Whole-file reading and locked replacement of the platform's small text
// files (the DLName definitions, the activation setting, the message
// catalogues), per operating system (linux/FileEdit.cpp,
// windows/FileEdit.cpp).
//
// Such a file lies in a folder that others may write to: a team's shared
// folder, a settings folder an administrator prepared. So what stands at its
// path is looked at before it is trusted: only a regular file is read, and
// it is opened without waiting (a FIFO would block the reader for ever) and
// read up to a limit (a device such as /dev/zero never ends). why tells what
// was found, as words to follow the file's name: "is a FIFO, not a regular
// file".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/XEBIdentifiersSeam.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// Limits far beyond any real file of each kind.
inline constexpr std::size_t kDefinitionsFileLimit = std::size_t{4} << 20;
inline constexpr std::size_t kSettingFileLimit = std::size_t{4} << 10;
inline constexpr std::size_t kCatalogFileLimit = std::size_t{4} << 20;

// Sets suffix to 12 random hexadecimal digits for the name of a file made
// beside another (from the identifier family); false when the source fails.
inline bool FreshNameSuffix(std::string& suffix) {
  std::uint8_t random[16];
  if (!Current<Identifiers>().RandomBytes(random)) return false;
  static constexpr char kDigits[] = "0123456789abcdef";
  suffix.clear();
  for (std::size_t i = 0; i < 6; ++i) {
    suffix.push_back(kDigits[random[i] >> 4]);
    suffix.push_back(kDigits[random[i] & 0xF]);
  }
  return true;
}

// Reads the whole file at path (a link followed) into bytes. S_OK;
// XEB_E_FILE_NOT_FOUND when nothing is there (why stays empty);
// XEB_E_BAD_FILE_TYPE for a FIFO, a device, a folder or anything else
// that is not a regular file; XEB_E_FILE_TOO_LARGE when it holds more than
// limit bytes; E_INVALIDARG for an empty path or one holding a NUL; another
// system error's code. bytes is left as it was on failure; why is set on
// every failure but the missing file.
HRESULT ReadWholeFile(const XEBUnicodeString& path, std::size_t limit, std::string& bytes,
                      std::string& why);

// Edits the file at path under a lock, replacing it whole:
//   - a link at path is resolved once and the file it names is edited (its
//     lock and new file beside it), so a link to a team's shared file keeps
//     sharing it; a link to nothing is refused;
//   - the lock is that file's path + ".lock", made when missing and kept,
//     opened without following a link; a link or anything but a regular
//     file there is refused;
//   - the file is read as ReadWholeFile does (empty when it is not there)
//     and its bytes handed to edit;
//   - when edit returns S_OK, what it left in the bytes is written to a new
//     file made under a fresh name beside it (O_CREAT | O_EXCL, never
//     through a link), given the old file's permissions, flushed to the disk
//     and renamed over it (FileEdit of the seam), so that a reader sees
//     either the old file or the new one, whole.
// Returns edit's result, or the first failure's code with why set (naming
// the folder when the new file or the lock cannot be made there). The file
// is unchanged, and no new file is left, on failure.
HRESULT EditFileLocked(const XEBUnicodeString& path, std::size_t limit,
                       const std::function<HRESULT(std::string& bytes)>& edit, std::string& why);

}  // namespace xeb
