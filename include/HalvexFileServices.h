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

// Logical directory names (DLNames): names registered with the platform that
// stand for real folders.
class HFS_API HalvexMorlaDLNameServices {
 public:
  static void CheckIfDLNameExists(XEBUnicodeString& name, unsigned char& exists);
  static HRESULT GetDLNameSettingActivationStatus(unsigned char& active);
  static HRESULT GetDLNames(XEBUnicodeString* filter, XEBListValXEBUnicodeString& names);
  static HRESULT GetExistingDLNameforFilePath(XEBUnicodeString& path, XEBUnicodeString& dlname);
  static void GetRealNameIfDLName(XEBUnicodeString& text, XEBUnicodeString& real);
  static HRESULT GetRealPathfromDLName(XEBUnicodeString& dlname_path, XEBUnicodeString& real_path);
  static HRESULT SetDLNameForPath(const XEBUnicodeString& path, XEBUnicodeString& dlname);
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
