// HalvexFileServices: stateless services around the exchange of files between
// an application and the file system.
//
// Every service is a static member function of one of three classes; no
// object of these classes is ever made. Results are result codes
// (platform/XEBResult.h): negative on failure, S_FALSE a success with a
// negative answer. Truth values are unsigned char, 1 for true and 0 for false.
// No service throws, logs or keeps state between calls.
#pragma once

#include "HalvexFileServicesExport.h"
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
// Marks the library as loaded; always returns 1.
HFS_API int TORVANE_QUIB2_INTERNAL_HalvexFileServices();
}

// Logical directory names (DLNames): names registered with the platform's
// registry (platform/XEBDLName.h) that stand for real folders. A DLName path
// is a DLName followed by the path inside its folder (DATA/plans/plan.txt);
// a scheme address is "XEBDLN://" followed by a DLName path. Strings and
// arrays the registry hands over are released before a service returns; the
// registry's own strings are never released. Names are compared exactly.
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
  static HRESULT GetRealPathfromDLName(XEBUnicodeString& dlname_path,
                                       XEBUnicodeString& real_path);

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

  HalvexMorlaDLNameServices& operator=(const HalvexMorlaDLNameServices&);
  HalvexMorlaDLNameServices& operator=(HalvexMorlaDLNameServices&&);
};

// File names, paths, file queries, folders and string streaming.
class HFS_API HalvexFileServices {
 public:
  // Names and paths as text.
  static HRESULT XEBCheckSpecialChar(const XEBUnicodeString& brief_name);
  static HRESULT XEBRemoveSpecialChar(const XEBUnicodeString& brief_name,
                                      XEBUnicodeString& cleaned_name);
  static HRESULT CheckFilePathLength(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                     XEBUnicodeString& extension, XEBUnicodeString& shortened_name);
  static HRESULT ValidateFormat(XEBUnicodeString& brief_name, XEBUnicodeString& extension,
                                XEBUnicodeString& message_key);
  static unsigned char FormatCorrespondingWithFileExtension(XEBUnicodeString& format,
                                                            XEBUnicodeString& path);
  static XEBUnicodeString GetFileExtension(XEBUnicodeString& path, unsigned char with_version);
  static XEBUnicodeString GetFileGenericExtension(XEBUnicodeString& path);
  static XEBUnicodeString GetFileName(XEBUnicodeString& path, unsigned char with_extension);

  // Splits path into its folder and file-name parts with the platform's
  // split, as they are; always S_OK.
  static HRESULT SplitFolderAndFileName(XEBUnicodeString& path, XEBUnicodeString& folder,
                                        XEBUnicodeString& file_name);
  // Writes folder joined with file_name into full_path and returns the
  // platform join's result unchanged. full_path is overwritten with folder
  // before the join, whatever the join then does; full_path may be folder.
  static HRESULT CreateFullPath(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                XEBUnicodeString& full_path);

  // Files and folders on disk.
  static unsigned char IsFileAlreadyExist(XEBUnicodeString& folder, XEBUnicodeString& file_name);
  static unsigned char IsFileAlreadyExist(XEBUnicodeString& full_path);
  static unsigned char IsFileReadOnly(XEBUnicodeString& folder, XEBUnicodeString& file_name);
  static HRESULT GetFileSize(XEBUnicodeString& path, double& size_kib);
  static HRESULT GetFileDateOfCreation(XEBUnicodeString& path, XEBUnicodeString& date);
  static HRESULT IsFullFilePathAvailable(XEBUnicodeString& full_path, unsigned char& exists);
  static HRESULT IsPathAvailable(XEBUnicodeString& path, unsigned char& available);
  static HRESULT ValidateFileAccess(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                    XEBUnicodeString& message);
  static HRESULT GetFileNames(const XEBUnicodeString& folder,
                              XEBListValXEBUnicodeString& extensions,
                              XEBListValXEBUnicodeString& names);
  static HRESULT TestFolders(XEBUnicodeString& folder);
  static HRESULT CreateTemporaryFolder(const XEBUnicodeString& name, XEBUnicodeString& full_path,
                                       XEBUnicodeString& folder_name, unsigned char unique);
  static HRESULT CreateUniqueTemporaryFolder(const XEBUnicodeString& name,
                                             XEBUnicodeString& full_path,
                                             XEBUnicodeString& folder_name);
  static HRESULT DeleteTemporaryFolder(const XEBUnicodeString& path);

  // Message bus.
  static HRESULT StreamString(XEBUnicodeString& text, XEBRawCollint& values, int& size,
                              char*& buffer);

  HalvexFileServices& operator=(const HalvexFileServices&);
  HalvexFileServices& operator=(HalvexFileServices&&);

 private:
  static HRESULT _createFolders(XEBUnicodeString& folder);
};

// The user's exchange-space and team-work-space lists in the preference store.
class HFS_API HalvexPreferenceFileServices {
 public:
  static HRESULT ReadPreferenceFile(ExchangeModeType mode, XEBUnicodeString**& folders, int& count,
                                    XEBUnicodeString& export_folder);
  static HRESULT SaveToPreferenceFile(ExchangeModeType mode, XEBListValXEBUnicodeString& folders,
                                      XEBUnicodeString& export_folder);

  HalvexPreferenceFileServices& operator=(const HalvexPreferenceFileServices&);
  HalvexPreferenceFileServices& operator=(HalvexPreferenceFileServices&&);
};
