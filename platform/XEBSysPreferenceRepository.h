// Preference repositories: named sets of keys that outlive the process.
//
// A key holds either signed 32-bit integers or strings (one string is an
// array of one), counted from position 0. Every repository lives in one
// store file in the settings folder (XEBSettings.h), an SQLite database:
//
//   - GetPreferenceRepository gives one object per name for the whole
//     process, made on first use and kept until the process ends. It is safe
//     to use from several threads, and the caller never releases it.
//   - Writes wait in the object. A read sees the keys this process wrote
//     since its last save first, and the store's state for every other key.
//   - SaveRepository commits every key written since the last save in one
//     transaction: after a crash, or when the save fails, the store holds all
//     of them or none. Two processes that save different keys lose neither.
//   - A store file that is not such a database, is damaged, or is a link is
//     never written: no repository is given out, and
//     XEBOpenPreferenceRepository tells which file and why.
//
// Strings come back exactly as they were written, unit for unit, whatever
// they hold (lone surrogates, the escaped bytes of a file name that is not
// UTF-8, quotes, NULs).
//
// Results: S_OK when everything asked for was done; S_FALSE from a read that
// found fewer values stored than it was asked for (it fills what is stored
// and leaves the rest as the caller made it). Failures are negative:
// E_INVALIDARG for a null or empty key, a null array or a count below 1;
// E_FAIL when the key is not stored, holds the other kind of value, or the
// store could not be read or written. A failing read changes nothing.
#pragma once

#include <string>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

// One named repository of the store; see above for what every member
// promises.
class XEBPLATFORM_API XEBSysPreferenceRepository {
 public:
  // The repository called name (narrow text), or null when name is null or
  // empty, or when the store cannot be opened or made.
  static XEBSysPreferenceRepository* GetPreferenceRepository(const char* name);

  // Fills values[0..count) with the integers stored under key.
  virtual int ReadPreference(const char* key, int* values, int count) = 0;
  // Fills *strings[0..count), strings the caller made, with the strings
  // stored under key; a null element is skipped.
  virtual int ReadPreference(const char* key, XEBUnicodeString** strings, int count) = 0;
  // Sets *value to the (first) string stored under key.
  virtual int ReadPreference(const char* key, XEBUnicodeString* value) = 0;

  // Writes values[0..count) under key, replacing whatever key held; until
  // the next save in memory only. Each write does so.
  virtual int WritePreference(const char* key, const int* values, int count) = 0;
  // Writes *strings[0..count) under key; a null element is written as the
  // empty string.
  virtual int WritePreference(const char* key, const XEBUnicodeString* const* strings,
                              int count) = 0;
  // Writes *value as the one string under key.
  virtual int WritePreference(const char* key, const XEBUnicodeString* value) = 0;

  // Begins a read of several keys that sees them as one save left them:
  // until EndRead, the reads of the calling thread are served from one
  // snapshot of the repository, taken now in one read of the store (the
  // keys this process has not saved yet as they stand now). Another
  // process's save in between is seen by the next BeginRead. Calls nest;
  // the outermost pair counts. S_OK; on failure the reads go to the store
  // one by one, as without it. A repository of its own (a test's) may take
  // no snapshot; this one's default does nothing.
  virtual HRESULT BeginRead();
  // Ends what BeginRead began on the calling thread.
  virtual void EndRead();

  // How many values are stored under key (the unsaved ones first, then the
  // snapshot of BeginRead, else the store's); negative when it cannot tell:
  // E_FAIL when the store cannot be read, E_NOTIMPL (the default) for a
  // repository that does not count. 0 for a key that is not stored.
  virtual int CountPreference(const char* key);

  // Commits the keys written since the last save (see above); S_OK when
  // nothing was written. name is null or this repository's own name;
  // another name gives E_INVALIDARG and commits nothing. When the commit
  // fails, the writes stay waiting for the next save.
  virtual HRESULT SaveRepository(const char* name) = 0;

 protected:
  // Repositories are made by the platform, or by a test's fake.
  XEBSysPreferenceRepository() = default;
  // Repositories belong to the platform; no caller deletes one.
  virtual ~XEBSysPreferenceRepository();
};

// GetPreferenceRepository, telling in why (UTF-8, naming the store file)
// what kept the repository from being opened; why is left as it was on
// success.
XEBPLATFORM_API XEBSysPreferenceRepository* XEBOpenPreferenceRepository(const char* name,
                                                                        std::string& why);

// Sets path to the store file's path (the settings folder is not made).
// E_FAIL when no settings folder is named.
XEBPLATFORM_API HRESULT XEBGetPreferenceStorePath(XEBUnicodeString& path);

// Opens the store read-only and checks it through: S_OK when it is sound,
// S_FALSE when there is no store yet, E_FAIL when it is not a sound store:
// not a database of this program, damaged, or holding a count that its list
// cannot back (a key NAMECount whose one integer is larger than the number
// of strings under NAME; saves write both in one transaction). finding
// (UTF-8) names the file and says what was found.
XEBPLATFORM_API HRESULT XEBCheckPreferenceStore(std::string& finding);
