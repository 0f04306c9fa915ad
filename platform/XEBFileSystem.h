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
// ERROR_ACCESS_DENIED, ...; platform/XEBResult.h names them): an errno value
// becomes the code Windows gives for the same failure (ENOENT
// ERROR_FILE_NOT_FOUND, ENOTEMPTY ERROR_DIR_NOT_EMPTY), any other E_FAIL.
//
// Paths: the native separator is '/' on Linux and '\' on Windows. Splitting
// takes both '/' and '\' as separators everywhere; joining writes the native
// one. The operating system's own rules (XEBIsNativeSeparator,
// XEBPathRootLength, XEBPathBelow) are stated here once, for every service
// that cuts paths itself.
//
// A path that holds a NUL anywhere reaches no system call: every function
// here that takes a path answers E_INVALIDARG for it (GetFileInfo: -1). On
// Windows an absolute path of 248 UTF-16 units or more reaches the system in
// its long form ("\\?\C:\...", "\\?\UNC\server\share\..."), made full
// first, so the classic limit of 260 (248 for a new folder) does not apply.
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

// The separator that joins write: '/' on Linux, '\' on Windows.
XEBPLATFORM_API char16_t XEBNativeSeparator();

// Whether the operating system takes c as a separator: '/' on Linux, where
// '\' is an ordinary file-name character; '/' and '\' on Windows.
XEBPLATFORM_API bool XEBIsNativeSeparator(char16_t c);

// How many leading UTF-16 units of name a file name of this operating system
// holds when tail (an extension part such as ".txt") follows them, never
// cutting a character (a surrogate pair stays whole); -1 when tail alone does
// not fit. Linux: a file name holds at most 255 bytes of its narrow form (a
// unit U+DC80..U+DCFF, a byte that was not UTF-8, counts one byte):
//   300 x "b", ".prt" => 251        200 x "é", ".prt" => 125
// Windows sets no limit of its own here: name's whole length.
XEBPLATFORM_API std::ptrdiff_t XEBFileNameUnitsThatFit(const XEBUnicodeString& name,
                                                       const XEBUnicodeString& tail);

// The length in UTF-16 units of the root that path begins with, 0 for a
// relative path. Linux: its leading slashes ("/a" 1, "//a" 2). Windows also
// a drive with the separators behind it ("C:\a" 3, "C:a" 2, "C:" 2) and a
// share ("\\srv\share\a" 12, "\\?\C:\a" 7).
XEBPLATFORM_API std::size_t XEBPathRootLength(const XEBUnicodeString& path);

// Whether path names something strictly inside folder, judged on their
// spelling as the operating system reads it; on true, remainder holds the
// components of path below folder joined with the native separator
// (otherwise it is left as it was). Both sides drop empty and "."
// components. Linux: ".." is a component like any other, never a step back
// (behind a link it leads elsewhere), and names compare exactly:
//   folder /t, path /t//a/./b   => true, a/b
//   folder /t/x/.., path /t/x/../w => true, w   (the w of what /t/x/.. is)
//   folder /t/x/.., path /t/w     => false
// Windows: both are made full paths first (".." resolved as Windows does,
// a \\?\ prefix removed) and names compare without regard to case:
//   folder C:\Temp\, path c:/temp/Work => true, Work
// False as well when the rest holds "..", or when path is folder itself.
XEBPLATFORM_API bool XEBPathBelow(const XEBUnicodeString& folder, const XEBUnicodeString& path,
                                  XEBUnicodeString& remainder);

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
//
// Windows: the record is filled as the runtime's _wstat64 fills it (the same
// mode bits, drive number and times). With flags 0 a symbolic link or
// junction is described as itself: st_mode's type bits are 0xA000 (POSIX's
// S_IFLNK) and the size and times are the link's own.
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

// Whether the current user may create entries in the folder at path, asked
// with the effective identity. S_OK when allowed; otherwise the reason:
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when nothing is there,
// XEB_E_DIRECTORY when it is no folder, ERROR_ACCESS_DENIED when refused,
// ERROR_WRITE_PROTECT on a read-only file system. A final link is followed.
// POSIX: faccessat(W_OK | X_OK, AT_EACCESS), so the superuser is allowed
// where the kernel would let it create. Windows: the folder's attributes,
// then a trial creation of a file that is deleted when closed.
XEBPLATFORM_API HRESULT XEBMayCreateIn(const XEBUnicodeString& path);

// What is_private of _XEBCreateDirectory asks for, beyond 0 (0777 less the
// umask).
enum {
  XEB_FOLDER_PRIVATE = 1,     // mode 0700
  XEB_FOLDER_ON_THE_WAY = 2,  // 0777 less the umask, and the owner's write and search kept,
                              // so that a chain can be made inside it (as mkdir -p gives
                              // the folders on the way u+wx)
};

// Creates one folder whose parent exists. On POSIX the folder gets the mode
// that is_private names (XEB_FOLDER_PRIVATE, XEB_FOLDER_ON_THE_WAY; any other
// non-zero value is private), else 0777 less the umask; Windows has no modes.
// A folder that is already there fails with 0x800700B7 (ERROR_ALREADY_EXISTS).
// When the owner's bits cannot be added, the folder stays as made and the
// result is the failure.
XEBPLATFORM_API HRESULT _XEBCreateDirectory(const XEBUnicodeString& path, int is_private = 0);

// Removes the folder at *path with everything in it. Never follows a symbolic
// link (or junction): a link inside is removed and its target kept; a path
// that is itself a link is refused with 0x80070005 (ERROR_ACCESS_DENIED).
// Works through directory handles, so a link planted during the removal
// cannot lead it out of the tree. A path whose last component is empty, "."
// or ".." (the root, "", "x/..") is refused with E_INVALIDARG before anything
// is removed. Only the folder holding the tree needs to be searchable, not
// readable.
//
// Linux: depth is limited by nothing but the file system: no recursion, and
// a bounded number of descriptors (a folder is left for its sub-folder and
// found again through the sub-folder's "..", checked to be the folder it
// left; when it is not, the removal stops with 0x80070002). Another file
// system mounted inside the tree (a bind mount too) is never entered: it
// stays as it is, and the result is 0x800700AA (ERROR_BUSY).
//
// An entry that cannot be removed is left and the removal goes on with the
// rest: the tree keeps only what could not go (and the folders holding it),
// and the result is the first failure met.
XEBPLATFORM_API HRESULT XEBRemoveDirectoryR(XEBUnicodeString* path);

// Removes base/relative with everything in it, where relative is one or more
// components separated by the native separators ('/' on POSIX, where '\' is
// an ordinary file-name character; '\' or '/' on Windows), with no empty,
// "." or ".." component. The
// components are resolved beneath a handle on base, one at a time and without
// following any link, so that nothing outside base can be reached even when a
// link is planted on the way; a component that is a link is refused with
// 0x80070005 (ERROR_ACCESS_DENIED), and one where another file system is
// mounted with 0x800700AA (ERROR_BUSY). E_INVALIDARG for a relative that
// breaks the rules above. base is opened once, following links in its own
// spelling, and needs to be searchable only; a base that is a file-system
// root or the user's home folder (XEBIsRootOrHomeFolder) anchors nothing and
// is refused with 0x80070005 before anything is removed. The removal itself
// is that of XEBRemoveDirectoryR.
XEBPLATFORM_API HRESULT XEBRemoveDirectoryBeneath(const XEBUnicodeString& base,
                                                  const XEBUnicodeString& relative);

// Creates the folder base/relative, whose parent exists, with the mode of
// _XEBCreateDirectory. relative follows the rules of
// XEBRemoveDirectoryBeneath and is resolved beneath a handle on base in the
// same way: a link on the way is refused with 0x80070005, a mount with
// 0x800700AA, and a link (or anything else) at the last component answers
// 0x800700B7 (ERROR_ALREADY_EXISTS) and is left alone.
XEBPLATFORM_API HRESULT XEBCreateDirectoryBeneath(const XEBUnicodeString& base,
                                                  const XEBUnicodeString& relative,
                                                  int is_private = 0);

// Removes the regular file name of the folder base, where name is one
// component (no separator, not empty, "." or ".."): E_INVALIDARG otherwise.
// base is opened once, its own spelling followed; name is looked at and
// removed beneath that handle without following a link. Anything but a
// regular file there (a link, even to a file; a folder; a device) is left
// and refused with 0x80070005 (ERROR_ACCESS_DENIED).
XEBPLATFORM_API HRESULT XEBRemoveFileBeneath(const XEBUnicodeString& base,
                                             const XEBUnicodeString& name);

// Whether folder (links in its spelling followed) is a file-system root ("/";
// a drive or share root on Windows) or the user's home folder (HOME, else the
// user database; USERPROFILE on Windows): folders beneath which nothing may
// be removed on a caller's word. False when folder cannot be opened.
XEBPLATFORM_API bool XEBIsRootOrHomeFolder(const XEBUnicodeString& folder);

// The name of the setting that chooses the temporary directory, for
// messages: "TMPDIR" on Linux, "TMP" on Windows.
XEBPLATFORM_API const char* XEBTempDirectorySetting();

// The temporary directory, as a new string in *path: TMPDIR when set and
// not empty, else /tmp (POSIX); GetTempPathW, ending in '\' (Windows).
XEBPLATFORM_API HRESULT XEBGetTempDirectory(XEBUnicodeString** path);

// ---------------------------------------------------------------------------
// Folder enumeration

// The size of a name buffer that fits every name the operating system can
// return, with its NUL: 255 bytes on POSIX; 255 UTF-16 units, up to 765
// UTF-8 bytes, on Windows.
#if defined(_WIN32)
constexpr std::size_t XEB_DIR_NAME_BUFFER_SIZE = 766;
#else
constexpr std::size_t XEB_DIR_NAME_BUFFER_SIZE = 256;
#endif

// The caller's record of one enumeration.
struct XEBDirectory {
  void* impl = nullptr;  // the platform's state of the enumeration; null when closed
};

// Opens the folder at path (narrow, UTF-8 as ConvertToChar gives it); dir is
// filled only on success, and then must be closed with XEBCloseDirectory.
// Narrow text ends at its first NUL, so this form cannot tell a path that was
// cut there: a path held in a text goes through the form below.
XEBPLATFORM_API HRESULT XEBOpenDirectory(const char* path, XEBDirectory* dir);

// The same for a path held in a text: E_INVALIDARG, before the system is
// asked anything, when the text holds a NUL anywhere (its narrow form would
// end there and name another folder: "T/secret" for "T/secret<NUL>/../x").
// The text's own narrow form is not made; the call converts on the stack.
XEBPLATFORM_API HRESULT XEBOpenDirectory(const XEBUnicodeString& path, XEBDirectory* dir);

// Writes the next entry's name, NUL-terminated, into buffer of size bytes,
// or sets *end to 1 when no entry is left (and writes no name). "." and ".."
// come like other entries. A name that does not fit is never cut: the read
// fails with 0x8007007A (ERROR_INSUFFICIENT_BUFFER) and the entry is skipped.
// When length is given, it receives the name's byte count (the NUL left out;
// 0 when no name is written), which the enumeration knows already.
XEBPLATFORM_API HRESULT XEBReadDirectory(XEBDirectory* dir, char* buffer, std::size_t size,
                                         int* end, std::size_t* length = nullptr);

// The same read, with the name left where the enumeration holds it when it
// can: *name is set to the name (NUL-terminated, *length bytes), which lies
// either in buffer or in the enumeration's own storage, valid until the next
// read or the close of dir. A listing that decodes each name at once is
// spared its copy into buffer. *name is set to buffer when no name comes.
XEBPLATFORM_API HRESULT XEBReadDirectory(XEBDirectory* dir, char* buffer, std::size_t size,
                                         int* end, std::size_t* length, const char** name);

// Ends the enumeration and releases what it held; dir is then empty again
// (impl null), and closing or reading it gives E_INVALIDARG.
XEBPLATFORM_API HRESULT XEBCloseDirectory(XEBDirectory* dir);

// ---------------------------------------------------------------------------
// Walking a tree

// The kind of an entry met by XEBWalkDirectoryTree.
enum XEBEntryType {
  XEB_ENTRY_FILE = 1,    // a regular file
  XEB_ENTRY_FOLDER = 2,  // a folder (never a link to one)
  XEB_ENTRY_LINK = 3,    // a symbolic link; on Windows any reparse point (a junction too)
  XEB_ENTRY_OTHER = 4,   // a FIFO, socket, device, ...
};

// One entry of a walk, valid during the call that hands it out.
struct XEBTreeEntry {
  const char* path = nullptr;   // relative to the top folder, native separators, NUL-ended
  std::size_t length = 0;       // bytes of path
  std::size_t name_offset = 0;  // where the entry's own name begins in path
  int type = 0;                 // XEBEntryType
  bool has_status = false;      // status holds the entry's status
  XEBStat64 status{};           // the entry itself, a final link not followed
};

// What a walk hands its entries to.
class XEBTreeVisitor {
 public:
  virtual ~XEBTreeVisitor() = default;
  // One entry; false stops the walk.
  virtual bool Entry(const XEBTreeEntry& entry) = 0;
  // A folder below the top (path relative to it, as Entry gave it) that
  // could not be listed, or whose listing broke off, with the reason.
  virtual void Unlisted(const char* path, HRESULT hr) = 0;
};

// Flags of XEBWalkDirectoryTree.
enum {
  XEB_WALK_RECURSIVE = 1,  // enter the sub-folders too
  XEB_WALK_STATUS = 2,     // give every entry its status (has_status)
};

// Hands every entry of the folder top (without "." and "..") to visitor, in
// the order the folder gives them; with XEB_WALK_RECURSIVE each sub-folder's
// entries follow, the first sub-folder's before the next one's (depth
// first). The type comes from the directory read (d_type on Linux, the
// attributes of the search on Windows); a status is taken only where the
// read does not tell the type or XEB_WALK_STATUS asks for it. A link or
// junction is an entry like any other and is never entered. top's own
// spelling is followed (a link named as top is listed).
//
// Linux: every folder is opened beneath the handle of the one holding it,
// with O_NOFOLLOW, and left through its ".." checked to be the folder it
// came from, so depth is limited by nothing but the file system: no
// recursion, a bounded number of descriptors, paths longer than PATH_MAX.
// Windows: long-form paths (up to 32,767 units).
//
// Result: the failure of top itself (nothing visited); else S_OK, or the
// first failure of a folder below, each of which has been told to
// Unlisted while the walk went on; S_FALSE when the visitor stopped it.
XEBPLATFORM_API HRESULT XEBWalkDirectoryTree(const XEBUnicodeString& top, int flags,
                                             XEBTreeVisitor& visitor);

// ---------------------------------------------------------------------------
// Environment

// The value of the environment variable name as narrow (UTF-8) text kept by
// the platform, or null when it is not set.
XEBPLATFORM_API const char* XEBGetEnv(const char* name);
