// HalvexFileServices: stateless services around the exchange of files between
// an application and the file system.
//
// HalvexFileServices below states the conventions every service of the
// three classes keeps.
#pragma once

#include "HalvexFileServicesExport.h"
#include "platform/XEBBBMessage.h"
#include "platform/XEBListValXEBUnicodeString.h"
#include "platform/XEBRawCollint.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

// Which list of exchange folders a preference service works on.
enum ExchangeModeType {
  ExchangeSpaceMode = 1,
  TeamWorkSpaceMode = 2,
};

extern "C" {
// Marks the library as loaded, for loaders that look a library up by a C
// name; always returns 1.
HFS_API int TORVANE_QUIB2_INTERNAL_HalvexFileServices();
}

// Logical directory names (DLNames): names registered with the platform's
// registry (platform/XEBDLName.h) that stand for real folders. A DLName path
// is a DLName followed by the path inside its folder (DATA/plans/plan.txt);
// a scheme address is "XEBDLN://" followed by a DLName path. Strings and
// arrays the registry hands over are released before a service returns; the
// registry's own strings are never released. Names are compared exactly.
// Otherwise the conventions are those HalvexFileServices states.
class HFS_API HalvexMorlaDLNameServices {
 public:
  // Sets exists to 1 when the registry lists a DLName equal to name, else 0
  // (also when the registry's list cannot be had).
  //   DATA, DOCS registered: DOCS => 1; TEMP => 0
  static void CheckIfDLNameExists(XEBUnicodeString& name, unsigned char& exists);

  // Sets active to 0, then asks the settings component
  // "XEBFmuFileAccessAdminSettingCtrl" for the DLName activation setting:
  // active is 1 unless the setting is 1. S_OK; E_FAIL (active 0) when the
  // component cannot be made. A reader that writes nothing counts as 0.
  //   setting 1 => 0; setting 0 or 2, or none stored => 1
  static HRESULT GetDLNameSettingActivationStatus(unsigned char& active);

  // Appends the registry's sub-list for prefix (handed on as it is, null
  // included; the platform's registry lists the DLNames that begin with it,
  // every DLName for null) to dlnames, which is never emptied first: the
  // strings come even when the registry's call fails. E_FAIL when that call
  // answers anything but S_OK (S_FALSE included) or when dlnames is empty
  // afterwards; else S_OK.
  //   DATA, DOCS, DATA2 registered: "DA" => DATA, DATA2 appended, S_OK
  static HRESULT GetDLNames(XEBUnicodeString* prefix, XEBListValXEBUnicodeString& dlnames);

  // Writes into dlname the first DLName, in the registry's order, whose real
  // folder (as GetRealPathfromDLName resolves it) equals real_path exactly:
  // no normalising, so a trailing separator or another case is another
  // path. S_OK when one is found; otherwise dlname is untouched and the
  // result is that of resolving the last DLName (or of the registry's list
  // call when none is registered, or it fails). E_INVALIDARG for an empty
  // path.
  //   DATA=/work/data, DOCS=/docs: /docs => DOCS; /docs/sub => untouched, S_OK
  static HRESULT GetExistingDLNameforFilePath(XEBUnicodeString& real_path,
                                              XEBUnicodeString& dlname);

  // Writes into real_folder the real folder of each registered DLName that
  // occurs in text after its first character, in the registry's order, so
  // the last of them wins; with none, real_folder keeps what it held.
  //   DATA=/work/data: "XEBDLN://DATA/plan.txt" => /work/data;
  //   "DATA/plan.txt" => untouched (the hit is at position 0)
  static void GetRealNameIfDLName(XEBUnicodeString& text, XEBUnicodeString& real_folder);

  // Writes the real path of a DLName path. When the scheme address of the
  // path names a regular file, only its folder part is translated and the
  // file name joined onto it (E_FAIL, real_path untouched, when either comes
  // out empty); otherwise the whole path is translated and written, empty
  // when the registry cannot translate it. S_OK; E_INVALIDARG (untouched)
  // for an empty path.
  //   DATA=/work/data: DATA => /work/data; DATA/plans/plan.txt =>
  //   /work/data/plans/plan.txt; NOPE/x => "" and S_OK
  static HRESULT GetRealPathfromDLName(XEBUnicodeString& dlname_path, XEBUnicodeString& real_path);

  // Registers dlname for folder in the running process (XEBSetDLName): the
  // registry's result, S_OK or S_FALSE when it had that folder already, and
  // E_INVALIDARG for a name or folder it refuses; E_FAIL, without asking it,
  // when either is empty.
  //   (DATA, /srv/data) => S_OK; (DATA, relative) => E_INVALIDARG
  static HRESULT SetDLNameForPath(const XEBUnicodeString& dlname, XEBUnicodeString& folder);

  // Empties dlname, then registers the folder named by the environment
  // variable XEBReport as the DLName "DLNameReportLocation" and, when that
  // succeeds, writes "DLNameReportLocation" into dlname. The registry's
  // result; E_FAIL when XEBReport is unset or empty.
  //   XEBReport=/srv/reports => "DLNameReportLocation", S_OK
  static HRESULT SetReportLocationDLName(XEBUnicodeString& dlname);

  // The classes hold nothing: assignment copies nothing.
  HalvexMorlaDLNameServices& operator=(const HalvexMorlaDLNameServices&);
  // As the copy assignment.
  HalvexMorlaDLNameServices& operator=(HalvexMorlaDLNameServices&&);
};

// File names and paths, file status, listing, folders and working folders,
// and string streaming, grouped by task in that order. The logical names are
// HalvexMorlaDLNameServices', the preferences HalvexPreferenceFileServices'.
//
// Conventions, the same for every service of the three classes:
//
// - Every service is a static member function of one of three classes; no
//   object of these classes is ever made. No service throws, logs, shows
//   anything or keeps state between calls; any number of threads may call
//   them at once.
// - Result codes (HRESULT, platform/XEBResult.h) are negative on failure.
//   S_OK (0) is plain success; S_FALSE (1) is a success with a meaning of its
//   own that each service names. E_FAIL, E_INVALIDARG and E_OUTOFMEMORY are
//   the library's own refusals; any other negative code is a platform
//   failure passed on unchanged (0x8007xxxx carries the system's error
//   number: XEB_E_FILE_NOT_FOUND not found, XEB_E_ACCESS_DENIED access
//   denied, ...; platform/XEBResult.h names every code with its words).
// - Truth values are unsigned char, 1 for true and 0 for false. Flags passed
//   in are unsigned char too; each service says how it reads its flag.
// - Inputs come by reference. A non-const reference that a service only
//   reads is left unchanged. Out-parameters are written only where the
//   service says so; on an early failure they are left as the caller filled
//   them.
// - Text is XEBUnicodeString: one character is one UTF-16 code unit, so
//   lengths and the 259-character limit count units. Comparisons are exact,
//   case included, unless a service says otherwise. Lists are indexed from 1.
// - Ownership: what a service hands back by value or through a reference is
//   the caller's, as ordinary C++ values. Where a service hands back raw
//   storage (an array of strings, a byte buffer) it says how to release it.
// - Text-only services (names, extensions, lengths) behave identically on
//   every platform and take both '/' and '\' as separators; services that
//   touch the disk use the platform's native paths.
class HFS_API HalvexFileServices {
 public:
  // -------------------------------------------------------------------------
  // Validation: brief names and the length of a full path.
  //
  // Text only: these never touch the disk.

  // Whether brief_name is free of the 13 characters a brief name may not hold:
  // \ / : * ? " | < > , ! ; @. S_OK when it is, E_FAIL when one occurs.
  //   "plan A" => S_OK        "plan:A" => E_FAIL
  static HRESULT XEBCheckSpecialChar(const XEBUnicodeString& brief_name);

  // Writes brief_name without the 13 forbidden characters and without the
  // spaces at both ends into cleaned_name. S_OK when something was removed;
  // S_FALSE when nothing was (cleaned_name is written all the same). An empty
  // brief_name gives S_OK and leaves cleaned_name untouched. cleaned_name may
  // be brief_name itself.
  //   " a:b " => "ab", S_OK       "ab" => "ab", S_FALSE
  static HRESULT XEBRemoveSpecialChar(const XEBUnicodeString& brief_name,
                                      XEBUnicodeString& cleaned_name);

  // Holds the full path folder\file_name.extension to 259 characters. The
  // backslash counts unless folder ends in one, the dot unless extension
  // begins with one. On Linux file_name.extension must also make a file name
  // the system can hold: at most 255 bytes of UTF-8. S_OK when both fit
  // (shortened_name untouched); S_FALSE when not, with shortened_name set to
  // the longest start of file_name that fits both (possibly empty; never cut
  // inside a character); E_FAIL when folder and extension leave no room at
  // all (shortened_name untouched).
  //   "C:\data", "plan", "txt" => S_OK
  //   a 250-character folder, "abcdefghij", "txt" => "abcd", S_FALSE
  //   Linux: "/srv", 300 x "b", "prt" => 251 x "b", S_FALSE
  static HRESULT CheckFilePathLength(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                     XEBUnicodeString& extension, XEBUnicodeString& shortened_name);

  // Completes brief_name with extension and checks it. Appends extension as
  // given (no dot added) unless it occurs in brief_name already, then checks
  // the forbidden characters. S_OK when valid. E_INVALIDARG with message_key
  // "InvalidBriefName" when brief_name is empty or equals extension;
  // E_INVALIDARG with message_key untouched when extension is empty;
  // E_INVALIDARG with "InvalidBriefName_SpecialChar" when a forbidden
  // character occurs (brief_name is then already completed).
  //   "plan", ".prt" => brief_name "plan.prt", S_OK
  //   "pl:an", ".prt" => "InvalidBriefName_SpecialChar", E_INVALIDARG
  static HRESULT ValidateFormat(XEBUnicodeString& brief_name, XEBUnicodeString& extension,
                                XEBUnicodeString& message_key);

  // -------------------------------------------------------------------------
  // Names and extensions.
  //
  // Text only. The extension of a name is found from its end: a last part
  // made of digits and stars is a version suffix and is looked through
  // (model.prt.3 has the extension prt and the suffix 3); a name that is only
  // a dot part, or whose dot stands right behind a separator, has none.

  // 1 when the format text names the extension of path: the generic
  // extensions (see GetFileGenericExtension) of the format without its last
  // character and of path are equal, case ignored. 0 otherwise, also for an
  // empty format or path or when either has no extension.
  //   "Parts (*.prt)", "model.PRT" => 1        "Text (*.txt)", "a.doc" => 0
  //   "Parts (*.prt)", "model.prt.3" => 0 (its generic extension is prt.*)
  static unsigned char FormatCorrespondingWithFileExtension(XEBUnicodeString& format,
                                                            XEBUnicodeString& path);

  // The extension of path; with_version equal to 1 (exactly: 2 or 255 do not
  // count) adds the version suffix with its dot. Empty when there is none.
  //   "model.prt.3", 1 => "prt.3"    "model.prt.3", 0 => "prt"
  //   "/a.b/c" => ""                 "notes.txt", 1 => "txt"
  static XEBUnicodeString GetFileExtension(XEBUnicodeString& path, unsigned char with_version);

  // The extension with its version suffix replaced by a star; the bare
  // extension when there is no suffix; empty when there is no extension.
  //   "model.prt.3" => "prt.*"      "notes.txt" => "txt"
  static XEBUnicodeString GetFileGenericExtension(XEBUnicodeString& path);

  // The file-name part of path (behind its last separator). A with_extension
  // of 0 cuts the name in front of its first dot; any other value keeps it
  // whole. Empty for an empty path or one that ends in a separator.
  //   "/x/my.model.txt", 0 => "my"    "/x/my.model.txt", 1 => "my.model.txt"
  static XEBUnicodeString GetFileName(XEBUnicodeString& path, unsigned char with_extension);

  // -------------------------------------------------------------------------
  // Paths.
  //
  // Splitting is text only and takes both '/' and '\' as separators; joining
  // writes the native one.

  // Splits path at its last separator ('/' or '\') into folder and file_name,
  // both overwritten; a root keeps its separator. Always S_OK.
  //   "/srv/data/plan.txt" => "/srv/data", "plan.txt"     "plan.txt" => "", "plan.txt"
  static HRESULT SplitFolderAndFileName(XEBUnicodeString& path, XEBUnicodeString& folder,
                                        XEBUnicodeString& file_name);

  // Writes folder joined with file_name by the native separator into
  // full_path and returns the platform join's result unchanged. full_path is
  // overwritten with folder before the join, whatever the join then does;
  // full_path may be folder.
  //   "/srv/data", "plan.txt" => "/srv/data/plan.txt" (Windows: "\" joins)
  static HRESULT CreateFullPath(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                XEBUnicodeString& full_path);

  // -------------------------------------------------------------------------
  // File status.
  //
  // Questions about one file or path on disk.

  // 1 when folder joined with file_name names an existing regular file (also
  // one too large for the short status record), else 0: a folder, nothing,
  // or a failing query.
  static unsigned char IsFileAlreadyExist(XEBUnicodeString& folder, XEBUnicodeString& file_name);

  // As above for a full path; 0 for an empty one.
  static unsigned char IsFileAlreadyExist(XEBUnicodeString& full_path);

  // 1 when the file exists, may be read and may not be written; 0 otherwise,
  // also for a file that may not even be read.
  static unsigned char IsFileReadOnly(XEBUnicodeString& folder, XEBUnicodeString& file_name);

  // Writes the size of the file at path in whole kibibytes (cut, not
  // rounded) into size_kib. E_INVALIDARG for an empty path; the status
  // query's failure code when it fails (size_kib untouched); otherwise its
  // success code.
  //   a file of 5000 bytes => 4.0
  static HRESULT GetFileSize(XEBUnicodeString& path, double& size_kib);

  // Writes the creation time of the file at path, in local time as
  // "%m/%d/%y %H:%M", into date. The creation time is the file system's
  // birth time where it records one, else the last modification. Results as
  // GetFileSize.
  //   => "03/14/26 09:26"
  static HRESULT GetFileDateOfCreation(XEBUnicodeString& path, XEBUnicodeString& date);

  // Sets exists to 0, then: E_FAIL when full_path has no folder part or no
  // file name; otherwise S_OK with exists as IsFileAlreadyExist(full_path).
  //   "plan.txt" => E_FAIL       "/srv/data/plan.txt" => S_OK, exists 1 or 0
  static HRESULT IsFullFilePathAvailable(XEBUnicodeString& full_path, unsigned char& exists);

  // Whether path may be read: available 1 when the access test allows
  // reading, 0 when it refuses or path has one character or none. Returns the
  // access test's result.
  static HRESULT IsPathAvailable(XEBUnicodeString& path, unsigned char& available);

  // Whether a new file file_name may be written in folder. S_OK when no file
  // of that name is there. E_FAIL when one is (whatever its rights). When the
  // file is read-only, message receives the catalogue text "XEBCopyAsNew"/
  // "InvalidRights" and the result is E_INVALIDARG, or E_FAIL since the file
  // exists. It does not ask whether folder exists or may be written.
  static HRESULT ValidateFileAccess(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                    XEBUnicodeString& message);

  // -------------------------------------------------------------------------
  // Listing.

  // Empties names, then lists the entries of folder without "." and "..",
  // in the order the file system gives them. With a non-empty extensions
  // list, only names whose extension (version suffixes looked through, case
  // counted) equals one of its texts: "prt" keeps model.prt and model.prt.3.
  // The opening's failure code when folder cannot be opened (a NUL in folder:
  // E_INVALIDARG); S_FALSE when nothing was listed; S_OK otherwise. A read
  // that fails midway ends the listing quietly, with what was read so far.
  //   {"a.prt", "b.prt.2", "c.txt"}, filter {"prt"} => {"a.prt", "b.prt.2"}, S_OK
  static HRESULT GetFileNames(const XEBUnicodeString& folder,
                              XEBListValXEBUnicodeString& extensions,
                              XEBListValXEBUnicodeString& names);

  // -------------------------------------------------------------------------
  // Folders and working folders.
  //
  // Folder chains, and private working folders in the temporary directory.

  // Makes folder and every missing folder on its way, outermost first; the
  // folders on the way keep their owner's write and search bits whatever the
  // umask (as mkdir -p), the last gets the mode the umask gives. S_OK when
  // something other than a link to nothing is at folder, or it was made
  // (also by someone else meanwhile: a creation that answers "already
  // exists" counts only when a folder is there); E_FAIL when a folder of the
  // chain cannot be made, the root is missing, or folder is a link to nothing.
  //   "/srv/new/a/b" => S_OK, with /srv/new, /srv/new/a and /srv/new/a/b made
  static HRESULT TestFolders(XEBUnicodeString& folder);

  // Makes the folder name (unique: name, "_" and a new identifier) in the
  // temporary directory, private to the user. unique is true when not 0.
  // S_OK with full_path set to the new folder and folder_name to its name.
  // E_INVALIDARG for an empty name or one that could lead out of the
  // temporary directory (absolute, or with a ".." component); E_FAIL when
  // the platform names no temporary directory; the platform's code when the
  // folder cannot be made (XEB_E_ALREADY_EXISTS when it exists already).
  // folder_name may be written before a failing creation; full_path only on
  // success. DeleteTemporaryFolder removes the folder again.
  //   "work", 0 => "/tmp/work"    "work", 1 => "/tmp/work_1b4e28ba-2fa1-11d2-883f-b9a761bde3fb"
  static HRESULT CreateTemporaryFolder(const XEBUnicodeString& name, XEBUnicodeString& full_path,
                                       XEBUnicodeString& folder_name, unsigned char unique);

  // CreateTemporaryFolder with unique set; DeleteTemporaryFolder removes the
  // folder again.
  static HRESULT CreateUniqueTemporaryFolder(const XEBUnicodeString& name,
                                             XEBUnicodeString& full_path,
                                             XEBUnicodeString& folder_name);

  // Removes the folder at path with all its content, provided it lies
  // strictly inside the temporary directory; links inside are removed as
  // themselves, never followed. S_OK when removed; E_FAIL for an empty path,
  // a path outside the temporary directory or the temporary directory itself;
  // the platform's code when the removal fails (what could be removed is
  // gone). The folders of CreateTemporaryFolder and
  // CreateUniqueTemporaryFolder are removed so.
  //   "/tmp/work" => S_OK         "/home/u" => E_FAIL
  static HRESULT DeleteTemporaryFolder(const XEBUnicodeString& path);

  // -------------------------------------------------------------------------
  // Streaming.

  // Writes into the buffer of a new bus message, in this order:
  // the integer 2, the byte count N of the text's UTF-8 form, those N bytes,
  // then each integer of values from index 1 on (their number is not
  // written); the bytes are laid out as platform/XEBBBMessage.h describes.
  // Result: E_INVALIDARG for an empty text, and then neither out-parameter
  // is touched; E_OUTOFMEMORY when no message or streamer is obtained (out-
  // parameters untouched), or no buffer for the text (values after the 2 not
  // written); also E_OUTOFMEMORY for a text above 536,870,911 characters,
  // whose buffer size (4 per character and 1) would not fit an int; else the
  // result of the last write made: the first failing write ends the writing.
  // Whenever the message's streamer was obtained, buffer and size are set to
  // what was written, failure or not, and the buffer is the caller's: give it
  // back with XEBBBReleaseBuffer (never free() or delete), which is right
  // also when the caller uses another C runtime than the library.
  static HRESULT StreamString(XEBUnicodeString& text, XEBRawCollint& values, int& size,
                              char*& buffer);

  // -------------------------------------------------------------------------
  // Assignment.

  // The classes hold nothing: assignment copies nothing.
  HalvexFileServices& operator=(const HalvexFileServices&);
  // As the copy assignment.
  HalvexFileServices& operator=(HalvexFileServices&&);

 private:
  // The chain walk of TestFolders.
  static HRESULT _createFolders(XEBUnicodeString& folder);
};

// The user's exchange-space and team-work-space lists in the preference
// repository "PLMWgp" (platform/XEBSysPreferenceRepository.h), each with its
// count ("ExchangeSpace"/"ExchangeSpaceCount", "TeamWorkSpace"/
// "TeamWorkSpaceCount"), and the export folder both share ("ExportFolder").
// The conventions are those HalvexFileServices states.
class HFS_API HalvexPreferenceFileServices {
 public:
  // Reads the list of mode (ExchangeSpaceMode or TeamWorkSpaceMode) and the
  // export folder. Gives the count read's result (S_OK from the platform's
  // store) when a count above 0 is stored: folders is then set to a new
  // array of count pointers (new[]), each to a new string (new), which
  // become the caller's: delete each string, then delete[] the array. An
  // entry the repository does not hold stays empty; the export folder keeps
  // its value when none is stored. E_FAIL, with folders, count and
  // export_folder untouched, when there is no repository, the mode is
  // another value, or no count above 0 is stored.
  static HRESULT ReadPreferenceFile(ExchangeModeType mode, XEBUnicodeString**& folders, int& count,
                                    XEBUnicodeString& export_folder);
  // Writes folders (not changed) as the list of mode with its count, and
  // export_folder for every mode value (another mode writes the folder
  // alone), then has the repository committed in one transaction. E_FAIL,
  // writing nothing, for an empty list or when there is no repository.
  // Otherwise every write and the commit are made; S_OK when all of them
  // succeeded, E_FAIL when one failed (the list was not kept as given).
  //   ExchangeSpaceMode, {"/srv/a", "/srv/b"}, "/x" => S_OK, then
  //   ReadPreferenceFile(ExchangeSpaceMode, ...) gives "/srv/a", "/srv/b", "/x"
  static HRESULT SaveToPreferenceFile(ExchangeModeType mode, XEBListValXEBUnicodeString& folders,
                                      XEBUnicodeString& export_folder);

  // The classes hold nothing: assignment copies nothing.
  HalvexPreferenceFileServices& operator=(const HalvexPreferenceFileServices&);
  // As the copy assignment.
  HalvexPreferenceFileServices& operator=(HalvexPreferenceFileServices&&);
};
