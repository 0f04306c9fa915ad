// The preference store's file, for the repositories that read and write it
// (PreferenceStore.cpp): where it stands, how a new one is made and how it
// is opened, checked through first.
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/XEBResult.h"

namespace xeb::prefs {

// How long a statement waits for another connection's lock on the store.
inline constexpr int kBusyTimeoutMs = 10000;

// What an SQLite failure on the store means, in words.
std::string SqliteTrouble(sqlite3* db, int code);

// The store file's path: the settings folder (made when create is true) and
// the file's name. path stays untouched on failure.
HRESULT StoreFilePath(bool create, std::string& path);

// Opens the store at path and checks it through (its file, header,
// quick_check, application id and schema version); a writer's connection is
// switched to write-ahead logging. Null, with the reason in why, when it is
// no sound store.
sqlite3* OpenStore(const std::string& path, bool read_only, std::string& why);

// Makes a new, empty store at path: built under a name of its own beside it
// and moved there whole. True when a store stands at path afterwards (this
// one, or one another process made meanwhile); otherwise why says why.
bool CreateStore(const std::string& path, std::string& why);

}  // namespace xeb::prefs
