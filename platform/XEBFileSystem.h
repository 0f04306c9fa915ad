// File-system and environment services of the platform.
//
// Every function here reaches the operating system through the current
// xeb::FileSystem (XEBPlatformSeam.h), so tests can make any of them fail.
//
// Conventions: results are result codes, negative on failure. A string handed
// back through an XEBUnicodeString** (which the caller presets to null) is new
// and the caller deletes it (delete, or XEBDeleteString of XEBMemory.h). On
// failure an out-parameter is left as it was unless the function says
// otherwise. Operating-system errors come back as
// 0x8007xxxx codes carrying the Windows error number (ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ...), translated in one place per operating system
// (POSIX: the errno table in platform/src/posix/PosixError.h).
//
// Paths: the native separator is '/' on POSIX and '\' on Windows. Splitting
// takes both '/' and '\' as separators everywhere; joining writes the native
// one.
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

// The long status record: the runtime's struct _stat64 on Windows (named
// through a typedef, since in C++ the runtime's function _stat64 hides the
// struct's bare name); POSIX's struct stat, whose size is 64-bit already.
#if defined(_WIN32)
typedef struct _stat64 XEBStat64;
#else
typedef struct stat XEBStat64;
#endif

// ---------------------------------------------------------------------------
// Paths

// Splits path at its last separator: the part in front goes to folder and the
// part behind it to file. A path without a separator is all file name; a
// root ("/", "C:\") keeps its separator so that joining gives the path back.
// Both outputs are overwritten. E_INVALIDARG when any pointer is null.
XEBPLATFORM_API HRESULT XEBSplitPath(const XEBUnicodeString* path, XEBUnicodeString* folder,
                                     XEBUnicodeString* file);

// Joins name onto folder in place with the native separator, adding none when
// folder is empty or already ends in a separator or name begins with one.
// E_INVALIDARG when either pointer is null.
XEBPLATFORM_API HRESULT XEBMakePath(XEBUnicodeString* folder, const XEBUnicodeString* name);

// The same join, handed back as a new string in *joined; folder is unchanged.
XEBPLATFORM_API HRESULT XEBMakePath(const XEBUnicodeString* folder, const XEBUnicodeString* name,
                                    XEBUnicodeString** joined);

// ---------------------------------------------------------------------------
// File status and access

// Fills the runtime's short status record of path. The regular-file bit
// 0x8000 (_S_IFREG) is set in st_mode for a regular file; st_ctime holds the
// creation time. A scheme address ("XEBDLN://" and a DLName path,
// XEBDLName.h) is asked about as the real path of its DLName path; when the
// registry cannot translate it, its failure is the result (ERROR_PATH_NOT_FOUND
// for a DLName that is not registered). flags: 1 follows a final symbolic link (the only value in
// use); 0 describes the link itself; any other value is E_INVALIDARG.
// Fails with XEB_E_BUFFER_OVERFLOW (0x8007006F) when something exists at path
// but its status does not fit the record (a file of 2 GiB or more on Windows).
//
// POSIX: st_ctime (and st_ctim) hold the birth time where the file system
// records one (statx's STATX_BTIME: ext4, xfs, btrfs, tmpfs...), otherwise the
// time of the last modification, never the inode-change time that stat(2)
// puts there. struct stat holds any file size on 64-bit Linux, so there
// XEB_E_BUFFER_OVERFLOW comes only from a file system installed through the
// seam (XEBPlatformSeam.h).
XEBPLATFORM_API HRESULT XEBFileStat(XEBUnicodeString* path, struct stat* record, int flags);

// The same with the long record: a 64-bit st_size and st_ctime; a scheme
// address is taken too.
XEBPLATFORM_API HRESULT XEBFileStat64(XEBUnicodeString* path, XEBStat64* record, int flags);

// 0 when something is at path (the record is filled), -1 when nothing is or
// the path cannot be asked about (record null included). A symbolic link
// counts as something even when its target is missing; the record then
// describes the link.
XEBPLATFORM_API XEBLibStatus XEBGetFileInfo(const XEBUnicodeString& path, struct stat* record);

// Access modes of _XEBFileAccess.
enum { XEB_ACCESS_WRITE = 2, XEB_ACCESS_READ = 4 };

// Whether the current user may access path in mode (XEB_ACCESS_READ or
// XEB_ACCESS_WRITE, or both or'ed together); flags must be 0. S_OK when
// granted, a negative code when refused (0x80070005) or when nothing is at
// path (0x80070002); E_INVALIDARG for any other mode bit or a non-zero flags.
XEBPLATFORM_API HRESULT _XEBFileAccess(const XEBUnicodeString& path, int mode, int flags);

// A failure code for a platform error that carries no system error number:
// 0x80000000 | (kind & 0x7FF) << 16 | (detail & 0xFFFF). (6, 7) is the code
// for "no path object was given".
XEBPLATFORM_API HRESULT XEBConvertError(int kind, int detail);

// The guarded form of the access query: handed no string object, it asks
// nothing and answers XEBConvertError(6, 7).
inline HRESULT XEBFileAccess(const XEBUnicodeString* path, int mode, int flags) {
  return path != nullptr ? _XEBFileAccess(*path, mode, flags) : XEBConvertError(6, 7);
}

// ---------------------------------------------------------------------------
// Folders

// Creates one folder whose parent exists. On POSIX the folder gets mode 0700
// when private is non-zero, else 0777 less the umask. A folder that is
// already there fails with 0x800700B7 (ERROR_ALREADY_EXISTS).
XEBPLATFORM_API HRESULT _XEBCreateDirectory(const XEBUnicodeString& path, int is_private = 0);

// Removes the folder at *path with everything in it. Never follows a symbolic
// link (or junction): a link inside is removed and its target kept; a path
// that is itself a link is refused with 0x80070005 (ERROR_ACCESS_DENIED).
// Works through directory handles, so a link planted during the removal
// cannot lead it out of the tree. A path whose last component is empty, "."
// or ".." (the root, "", "x/..") is refused with E_INVALIDARG before anything
// is removed. Stops at the first entry that cannot be removed; what was
// removed by then stays removed.
XEBPLATFORM_API HRESULT XEBRemoveDirectoryR(XEBUnicodeString* path);

// Removes base/relative with everything in it, where relative is one or more
// components separated by the native separators ('/' on POSIX, where '\' is
// an ordinary file-name character; '\' or '/' on Windows), with no empty,
// "." or ".." component. The
// components are resolved beneath a handle on base, one at a time and without
// following any link, so that nothing outside base can be reached even when a
// link is planted on the way; a component that is a link is refused with
// 0x80070005 (ERROR_ACCESS_DENIED). E_INVALIDARG for a relative that breaks
// the rules above.
XEBPLATFORM_API HRESULT XEBRemoveDirectoryBeneath(const XEBUnicodeString& base,
                                                  const XEBUnicodeString& relative);

// The temporary directory, as a new string in *path: TMPDIR when set and
// not empty, else /tmp (POSIX); GetTempPathW, ending in '\' (Windows).
XEBPLATFORM_API HRESULT XEBGetTempDirectory(XEBUnicodeString** path);

// ---------------------------------------------------------------------------
// Folder enumeration

// The size of a name buffer that fits every name the operating system can
// return, with its NUL: 255 bytes on POSIX; 255 UTF-16 units, up to 765
// UTF-8 bytes, on Windows.
#if defined(_WIN32)
inline constexpr std::size_t XEB_DIR_NAME_BUFFER_SIZE = 766;
#else
inline constexpr std::size_t XEB_DIR_NAME_BUFFER_SIZE = 256;
#endif

// The caller's record of one enumeration.
struct XEBDirectory {
  void* impl = nullptr;
};

// Opens the folder at path (narrow, UTF-8 as ConvertToChar gives it); dir is
// filled only on success, and then must be closed with XEBCloseDirectory.
XEBPLATFORM_API HRESULT XEBOpenDirectory(const char* path, XEBDirectory* dir);

// Writes the next entry's name, NUL-terminated, into buffer of size bytes,
// or sets *end to 1 when no entry is left (and writes no name). "." and ".."
// come like other entries. A name that does not fit is never cut: the read
// fails with 0x8007007A (ERROR_INSUFFICIENT_BUFFER) and the entry is skipped.
XEBPLATFORM_API HRESULT XEBReadDirectory(XEBDirectory* dir, char* buffer, std::size_t size,
                                         int* end);

// Ends the enumeration and releases what it held; dir is then empty again
// (impl null), and closing or reading it gives E_INVALIDARG.
XEBPLATFORM_API HRESULT XEBCloseDirectory(XEBDirectory* dir);

// ---------------------------------------------------------------------------
// Environment

// The value of the environment variable name as narrow (UTF-8) text kept by
// the platform, or null when it is not set.
XEBPLATFORM_API const char* XEBGetEnv(const char* name);
