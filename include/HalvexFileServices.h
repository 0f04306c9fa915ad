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

  // Message bus. Writes into the buffer of a new bus message, in this order:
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
