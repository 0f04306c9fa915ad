// The preference store's file: where it stands, how a new one is made, and
// the checks it passes before anything is written to it.
//
// The store's schema (application_id 0x48665072, user_version 1):
//
//   preference(repository TEXT, key TEXT, position INTEGER >= 0, value)
//   primary key (repository, key, position), without rowid
//
// Safety: the store is opened without following a link and checked through
// before anything is written (header, quick_check, application id, schema
// version), and a new store is made beside its final name and moved there
// whole, so a crash while making it never leaves an empty file in its place.
// Journal: WAL, synchronous=FULL.
#include "PreferenceStoreFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FileEdit.h"
#include "PathRules.h"
#include "RealServices.h"
#include "StoreFile.h"
#include "platform/XEBSettings.h"

namespace xeb {

using prefs::OpenStore;
using prefs::SqliteTrouble;
using prefs::StoreFilePath;

namespace {

constexpr char kStoreFileName[] = "preferences.db";
constexpr int kApplicationId = 0x48665072;
constexpr int kSchemaVersion = 1;
constexpr std::size_t kHeaderSize = 100;

constexpr char kCreateSchema[] =
    "PRAGMA application_id = 1214664818;"  // kApplicationId
    "PRAGMA user_version = 1;"
    "CREATE TABLE preference ("
    "  repository TEXT NOT NULL,"
    "  key TEXT NOT NULL,"
    "  position INTEGER NOT NULL CHECK (position >= 0),"
    "  value NOT NULL,"
    "  PRIMARY KEY (repository, key, position)"
    ") WITHOUT ROWID;";
static_assert(kApplicationId == 1214664818);

// Every count (a key NAMECount holding one integer) larger than the number of
// strings under NAME, where NAME holds any.
constexpr char kUnbackedCounts[] =
    "SELECT c.repository, c.key, c.value, l.entries FROM preference AS c"
    " JOIN (SELECT repository, key, count(*) AS entries FROM preference"
    "       GROUP BY repository, key) AS l"
    " ON l.repository = c.repository AND l.key = substr(c.key, 1, length(c.key) - 5)"
    " WHERE c.key GLOB '?*Count' AND c.position = 0 AND typeof(c.value) = 'integer'"
    " AND c.value > l.entries ORDER BY c.repository, c.key LIMIT 1";

// Runs sql that returns one row of one integer.
bool QueryInteger(sqlite3* db, const char* sql, std::int64_t& value) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found) value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return found;
}

bool QueryText(sqlite3* db, const char* sql, std::string& value) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    value = text != nullptr ? text : "";
  }
  sqlite3_finalize(statement);
  return found;
}

// Why the file at path is no store to open, from what stands there and from
// its header; empty when it may be one.
std::string FileTrouble(const store::FileFacts& facts) {
  switch (facts.kind) {
    case store::FileKind::kMissing:
      return "does not exist";
    case store::FileKind::kLink:
      return "is a symbolic link; the store is never opened through a link";
    case store::FileKind::kFolder:
      return "is a folder, not a preference store";
    case store::FileKind::kOther:
      return "is not a regular file";
    case store::FileKind::kUnreadable:
      return "cannot be read (" + facts.error + ")";
    case store::FileKind::kRegular:
      break;
  }
  if (facts.size == 0) return "is empty, not a preference store";
  static constexpr char kMagic[] = "SQLite format 3";  // and its NUL
  if (facts.head.size() < kHeaderSize ||
      std::memcmp(facts.head.data(), kMagic, sizeof kMagic) != 0) {
    return "is not an SQLite database";
  }
  const unsigned page_field = (unsigned{static_cast<unsigned char>(facts.head[16])} << 8) |
                              unsigned{static_cast<unsigned char>(facts.head[17])};
  const unsigned page = page_field == 1 ? 65536U : page_field;
  if (page < 512 || (page & (page - 1)) != 0) {
    return "is damaged (its header gives the page size " + std::to_string(page_field) + ")";
  }
  if (facts.size % page != 0) {
    return "is truncated (" + std::to_string(facts.size) + " bytes is not a whole number of " +
           std::to_string(page) + "-byte pages)";
  }
  // The page count of the header holds when its change counter (bytes 24 to
  // 27) matches the one it was written with (92 to 95); the file then has at
  // least that many pages, the write-ahead log holding only later changes.
  const auto word = [&](std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(facts.head[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(facts.head[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(facts.head[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(facts.head[at + 3])};
  };
  const std::uint64_t pages = word(28);
  if (word(24) == word(92) && pages * page > facts.size) {
    return "is truncated (" + std::to_string(facts.size) + " bytes, where its header gives " +
           std::to_string(pages) + " pages of " + std::to_string(page) + " bytes)";
  }
  return {};
}

// Checks an open store through before anything is written to it; empty when
// it is sound.
std::string DatabaseTrouble(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
  if (rc != SQLITE_OK) return SqliteTrouble(db, rc);
  std::string first;
  int rows = 0;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (rows++ == 0) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      first = text != nullptr ? text : "";
    }
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return SqliteTrouble(db, rc);
  if (rows != 1 || first != "ok") return "is damaged (" + first + ")";

  std::int64_t id = 0;
  std::int64_t version = 0;
  if (!QueryInteger(db, "PRAGMA application_id", id) ||
      !QueryInteger(db, "PRAGMA user_version", version)) {
    return SqliteTrouble(db, sqlite3_errcode(db));
  }
  if (id != kApplicationId) {
    return "is an SQLite database of another program (application id " + std::to_string(id) + ")";
  }
  if (version != kSchemaVersion) {
    return "has the schema version " + std::to_string(version) + ", where this program knows " +
           std::to_string(kSchemaVersion);
  }
  std::string table;
  if (!QueryText(db, "SELECT type FROM sqlite_schema WHERE name = 'preference'", table) ||
      table != "table") {
    return "is damaged (it holds no preference table)";
  }
  return {};
}

// A count that the store's list cannot back, in words; empty when there is
// none.
std::string UnbackedCount(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kUnbackedCounts, -1, &statement, nullptr) != SQLITE_OK) {
    return SqliteTrouble(db, sqlite3_errcode(db));
  }
  std::string found;
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const auto text = [&](int column) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(t != nullptr ? t : "");
    };
    const std::string key = text(1);
    found = "is damaged (the count " + key + " of the repository " + text(0) + " is " +
            std::to_string(sqlite3_column_int64(statement, 2)) + ", but " +
            key.substr(0, key.size() - 5) + " holds " +
            std::to_string(sqlite3_column_int64(statement, 3)) + " entries)";
  } else if (rc != SQLITE_DONE) {
    found = SqliteTrouble(db, rc);
  }
  sqlite3_finalize(statement);
  return found;
}

}  // namespace

namespace prefs {

// What an SQLite failure on the store means, in words.
std::string SqliteTrouble(sqlite3* db, int code) {
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
      return "is not an SQLite database";
    case SQLITE_CORRUPT:
      return "is damaged (" + std::string(sqlite3_errmsg(db)) + ")";
    default:
      return std::string("cannot be read (") +
             (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)) + ")";
  }
}

// The store file's path: the settings folder (made when create is true) and
// the file's name.
HRESULT StoreFilePath(bool create, std::string& path) {
  XEBUnicodeString folder;
  const HRESULT hr = XEBGetSettingsDirectory(folder, create);
  if (FAILED(hr)) return hr;
  std::u16string units(folder.Utf16());
  if (units.find(u'\0') != std::u16string::npos) return E_INVALIDARG;  // never handed to the system
  if (units.empty() || !IsNativeSeparator(units.back())) units.push_back(kNativeSeparator);
  path = XEBUnicodeString::FromUtf16(units).ConvertToChar();
  path += kStoreFileName;
  return S_OK;
}

// Opens the store at path and checks it, or tells why in why.
sqlite3* OpenStore(const std::string& path, bool read_only, std::string& why) {
  const store::FileFacts facts = store::Inspect(path, kHeaderSize);
  why = FileTrouble(facts);
  if (!why.empty()) return nullptr;
  sqlite3* db = nullptr;
  const int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    why = DatabaseTrouble(db);
    if (why.empty() && !read_only) {
      std::string mode;
      if (!QueryText(db, "PRAGMA journal_mode = WAL", mode) || mode != "wal") {
        why = "cannot be switched to write-ahead logging (" + std::string(sqlite3_errmsg(db)) + ")";
      } else if (sqlite3_exec(db,
                              "PRAGMA synchronous = FULL;"
                              // A log that was folded back is cut down to this
                              // when it is used again.
                              "PRAGMA journal_size_limit = 65536;",
                              nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = SqliteTrouble(db, sqlite3_errcode(db));
      }
    }
    if (why.empty()) return db;
  } else {
    why = SqliteTrouble(db, rc);
  }
  sqlite3_close_v2(db);
  return nullptr;
}

// Makes a new, empty store at path: built under a name of its own beside it
// and moved there whole. True when a store stands at path afterwards (this
// one, or one another process made meanwhile).
bool CreateStore(const std::string& path, std::string& why) {
  std::string suffix;
  if (!FreshNameSuffix(suffix)) {
    why = "no random name for the new store";
    return false;
  }
  const std::string temp = path + ".new-" + suffix;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      temp.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
      nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db,
                      "PRAGMA synchronous = FULL;"
                      "PRAGMA journal_mode = WAL;",
                      nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    why = "cannot be made (" +
          std::string(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
  }
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_ERROR;
    why = "cannot be made (closing the new store failed)";
  }
  if (rc != SQLITE_OK) {
    store::RemoveFile(temp);
    store::RemoveFile(temp + "-wal");
    store::RemoveFile(temp + "-shm");
    return false;
  }
  bool taken = false;
  std::string trouble;
  if (store::Publish(temp, path, taken, trouble)) return true;
  store::RemoveFile(temp);
  if (taken) return true;
  why = "cannot be made (" + trouble + ")";
  return false;
}

}  // namespace prefs

HRESULT RealPreferenceStore::StorePath(XEBUnicodeString& path) {
  std::string narrow;
  const HRESULT hr = StoreFilePath(false, narrow);
  if (SUCCEEDED(hr)) path = narrow.c_str();
  return hr;
}

HRESULT RealPreferenceStore::CheckStore(std::string& finding) {
  std::string path;
  if (FAILED(StoreFilePath(false, path))) {
    finding = "no settings folder for the preference store (set XEBSettingsDir)";
    return E_FAIL;
  }
  if (store::Inspect(path, 0).kind == store::FileKind::kMissing) {
    finding = path + ": no preference store yet";
    return S_FALSE;
  }
  std::string trouble;
  sqlite3* db = OpenStore(path, true, trouble);
  if (db == nullptr) {
    finding = path + ": " + trouble;
    return E_FAIL;
  }
  const std::string unbacked = UnbackedCount(db);
  sqlite3_close_v2(db);
  if (!unbacked.empty()) {
    finding = path + ": " + unbacked;
    return E_FAIL;
  }
  finding = path + ": sound";
  return S_OK;
}

}  // namespace xeb

HRESULT XEBGetPreferenceStorePath(XEBUnicodeString& path) {
  return xeb::Current<xeb::PreferenceStore>().StorePath(path);
}

HRESULT XEBCheckPreferenceStore(std::string& finding) {
  return xeb::Current<xeb::PreferenceStore>().CheckStore(finding);
}
