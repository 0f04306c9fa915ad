// The DLName registry: logical directory names that stand for real folders.
//
// The registry of the process is loaded once, on first use, from the DLName
// definitions file (below); registration order is the file's order, then the
// order of the registrations made at run time with XEBSetDLName, which last
// only as long as the process. Every function here goes through the current
// xeb::DLNameRegistry (XEBDLNameSeam.h), so tests can make any of them fail.
// The registry is safe to use from any number of threads.
//
// Forms of a path:
//   DLName path     NAME, NAME/rest or NAME\rest: a DLName, then the path
//                   inside its folder ('/' and '\' both separate).
//   scheme address  "XEBDLN://" followed by a DLName path.
//   logical path    what XEBMakeLogicalPath makes of a DLName path: the
//                   scheme address in its one canonical form, "XEBDLN://NAME"
//                   then "/component" for each component of the rest, with
//                   no empty or "." component. A ".." component is refused,
//                   so a logical path never leaves its DLName's folder.
//   real path       the DLName's folder, then the components joined with the
//                   native separator ('/' on POSIX, '\' on Windows).
//     DATA\plans\.\plan.txt => XEBDLN://DATA/plans/plan.txt
//                           => /srv/data/plans/plan.txt   (DATA = /srv/data)
//
// Names: not empty, and without '/', '\', ':', '=', white space or NUL, and
// not beginning with '#' (so that each can be written to the definitions
// file and read back). Folders: absolute ("/srv/data"; "C:\data" or
// "\\server\share" on Windows), without NUL or line break. Both are compared exactly.
//
// Ownership: the strings of XEBGetDLNameList and the folder of XEBGetDLName
// stay the registry's and stay valid, unchanged, for as long as the registry
// lives (the process's registry: the whole process), also while other
// threads register; a later registration never changes or frees a string
// handed out before. Every array, the strings of XEBGetDLNameSubList and the
// paths of XEBMakeLogicalPath and XEBGetRealPath are the caller's
// (XEBMemory.h: XEBDeleteString, XEBDeleteStringArray). Out-parameters are
// written on success only, except that a failing list leaves count 0 and the
// array null.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {
class DLNameRegistry;
class LocalDLNameRegistry;
// For the platform: the folder that the innermost walk of this thread keeps
// for the DLName name[0, size) of registry, or null.
const XEBUnicodeString* WalkedFolder(const DLNameRegistry* registry, const char16_t* name,
                                     std::size_t size);
}  // namespace xeb

// ---------------------------------------------------------------------------
// The registry

// Every registered DLName, in registration order: *count of them in the new
// array *names (null when there is none). reserved1 and reserved2 must be
// null (E_INVALIDARG otherwise). S_OK.
XEBPLATFORM_API HRESULT XEBGetDLNameList(void* reserved1, void* reserved2, unsigned int* count,
                                         XEBUnicodeString*** names);

// The sub-list of a prefix: new copies of the registered DLNames that begin
// with *prefix (case counts), in registration order; a null prefix, or an
// empty one, gives every DLName. S_OK, also when nothing matches (count 0,
// array null).
//   DATA, DOCS, DATA2 registered; "DA" => DATA, DATA2; "X" => nothing, S_OK
XEBPLATFORM_API HRESULT XEBGetDLNameSubList(XEBUnicodeString* prefix, unsigned int* count,
                                            XEBUnicodeString*** names);

// Sets *folder to the registry's own string of dlname's folder. E_FAIL and
// *folder untouched when dlname is not registered; E_INVALIDARG for a null
// pointer.
XEBPLATFORM_API HRESULT XEBGetDLName(XEBUnicodeString* dlname, XEBUnicodeString** folder);

// Registers dlname for folder in the running process. A name registered
// already keeps its place in the order and gets the new folder. E_INVALIDARG
// for a name or folder that breaks the rules above; S_OK, or S_FALSE when the
// name had that folder already.
XEBPLATFORM_API HRESULT XEBSetDLName(const XEBUnicodeString& dlname,
                                     const XEBUnicodeString& folder);

// The logical path of a DLName path (or of a scheme address) as a new string
// in *logical. reserved must be 0. E_INVALIDARG for an empty path, a bad
// name, a ".." component or a NUL. Pure text: the name need not be
// registered.
XEBPLATFORM_API HRESULT XEBMakeLogicalPath(const XEBUnicodeString& dlname_path, int reserved,
                                           XEBUnicodeString** logical);

// The real path of a logical path (a scheme address is taken too) as a new
// string in *real. reserved must be 0. E_INVALIDARG for what is no scheme
// address or breaks the rules of a logical path; ERROR_PATH_NOT_FOUND
// (0x80070003) when its DLName is not registered.
XEBPLATFORM_API HRESULT XEBGetRealPath(const XEBUnicodeString& logical_path,
                                       XEBUnicodeString** real, int reserved);

// While an XEBDLNameWalk lives, the first XEBGetDLNameList of its thread
// that the platform's own registry answers also keeps, under the same lock,
// every name with its folder as they stand then. That registry then finds a
// name of the list there, without a lock or a search, as long as the names
// are asked about in the list's order, as a walk over them does: in
// XEBGetRealPath, and in the status of a scheme address (XEBFileStat), which
// while that registry is current asks the file system about the folder of
// a DLName alone without making its real path first. A name asked about
// out of that order, or not in the list, is looked up as always. Answers
// are those of the moment of the list call, which a walk sees anyway; every
// call a caller or the seam sees is as without it. When it ends the
// thread's calls are answered as before; the innermost of nested ones keeps.
class XEBPLATFORM_API XEBDLNameWalk {
 public:
  XEBDLNameWalk();
  ~XEBDLNameWalk();
  XEBDLNameWalk(const XEBDLNameWalk&) = delete;
  XEBDLNameWalk& operator=(const XEBDLNameWalk&) = delete;

 private:
  friend class xeb::LocalDLNameRegistry;
  friend const XEBUnicodeString* xeb::WalkedFolder(const xeb::DLNameRegistry* registry,
                                                   const char16_t* name, std::size_t size);
  struct Entry {
    const XEBUnicodeString* name;  // the registry's strings
    const XEBUnicodeString* folder;
  };
  // The innermost walk of this thread, or null.
  static XEBDLNameWalk* Innermost();

  const xeb::DLNameRegistry* owner_ = nullptr;  // whose entries are kept; null: none yet
  std::vector<Entry> entries_;                  // in the list's order
  std::size_t next_ = 0;                        // where the next name is looked for
  XEBDLNameWalk* outer_;
};

// Whether dlname keeps the rules above: S_OK or E_INVALIDARG.
XEBPLATFORM_API HRESULT XEBCheckDLName(const XEBUnicodeString& dlname);
// Whether folder keeps the rules above: S_OK or E_INVALIDARG.
XEBPLATFORM_API HRESULT XEBCheckDLNameFolder(const XEBUnicodeString& folder);

// ---------------------------------------------------------------------------
// The definitions file
//
// UTF-8 text, one definition a line: NAME=folder, white space around either
// ignored. A line that is empty or whose first character other than white
// space is '#' is a comment. A byte-order mark at the start and CRLF line
// ends are accepted. A line that is not UTF-8, has no '=', or whose name or
// folder breaks the rules, and a second definition of a name, are reported
// with the file and line number and skipped; a missing file defines nothing.
// Editors replace the file whole (a new file beside it, flushed, then
// renamed over it), so a reader never sees half of one, and take a lock file
// beside it (FILE.lock) while they do, so two editors at once lose neither's
// change.

// One definition read from the file.
struct XEBDLNameDefinition {
  XEBUnicodeString name;    // the DLName
  XEBUnicodeString folder;  // its real folder
  int line = 0;             // where it stands, from 1
};

// A line of the file that was skipped, and why.
struct XEBDLNameProblem {
  std::string file;  // UTF-8
  int line = 0;      // from 1; 0 when the whole file could not be read
  std::string what;  // the reason in words

  // "FILE:LINE: WHAT", or "FILE WHAT" for the whole file ("f is a FIFO, ...")
  std::string Text() const {
    return line == 0 ? file + " " + what : file + ":" + std::to_string(line) + ": " + what;
  }
};

// The definitions file: where the variable XEBDLNameDefinitions points when
// it is set and not empty, else DLNameDefinitions.txt in the settings folder
// (XEBSettings.h), which is made first when create_folder is true. Errors as
// XEBGetSettingsDirectory's; path is left as it was on failure.
XEBPLATFORM_API HRESULT XEBGetDLNameDefinitionsFile(XEBUnicodeString& path, bool create_folder);

// Reads the definitions of file into definitions (in the file's order) and
// what is wrong with it into problems; both are emptied first. S_OK, also for
// a missing file. When the file is there but cannot be read, the failure's
// code, with one problem at line 0 that says why: XEB_E_BAD_FILE_TYPE
// for a FIFO, a device or a folder ("is a FIFO, not a regular file"; such a
// file is never waited on), XEB_E_FILE_TOO_LARGE beyond 4 MiB.
XEBPLATFORM_API HRESULT XEBReadDLNameDefinitions(const XEBUnicodeString& file,
                                                 std::vector<XEBDLNameDefinition>& definitions,
                                                 std::vector<XEBDLNameProblem>& problems);

// The same for text already read; file names the text in problems.
XEBPLATFORM_API void XEBParseDLNameDefinitions(const std::string& text, const std::string& file,
                                               std::vector<XEBDLNameDefinition>& definitions,
                                               std::vector<XEBDLNameProblem>& problems);

// Defines dlname as folder in file, made when missing: the name's line is
// rewritten where it stands, or a line is added at the end; comments and
// every other line stay as they are. What is added reads back exactly as
// given. S_OK; S_FALSE when the file held that definition already (the file
// is not rewritten); E_INVALIDARG for a name or folder that breaks the
// rules, or that the file cannot hold as given (bytes that are not UTF-8, a
// folder beginning or ending with white space: why says which); a system
// error's code. A link at file is followed once and the file it names
// edited, the link kept; what is not a regular file is refused
// (XEB_E_BAD_FILE_TYPE), never replaced. On failure *why (when why is not
// null) says what was wrong, as words to follow the file's name ("is a FIFO,
// not a regular file"), or is left empty for a name or folder that breaks
// the rules; the file is unchanged.
XEBPLATFORM_API HRESULT XEBAddDLNameDefinition(const XEBUnicodeString& file,
                                               const XEBUnicodeString& dlname,
                                               const XEBUnicodeString& folder,
                                               std::string* why = nullptr);

// Removes every line that defines dlname from file. S_OK; S_FALSE when none
// did (the file is not rewritten); a system error's code, with *why as for
// XEBAddDLNameDefinition.
XEBPLATFORM_API HRESULT XEBRemoveDLNameDefinition(const XEBUnicodeString& file,
                                                  const XEBUnicodeString& dlname,
                                                  std::string* why = nullptr);

// What was wrong with the definitions file when the process's registry
// loaded it (loading it first if it was not yet).
XEBPLATFORM_API std::vector<XEBDLNameProblem> XEBGetDLNameLoadProblems();
