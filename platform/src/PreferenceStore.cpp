// Preference repositories kept in one SQLite database in the settings folder.
//
// The store's schema (application_id 0x48665072, user_version 1):
//
//   preference(repository TEXT, key TEXT, position INTEGER >= 0, value)
//   primary key (repository, key, position), without rowid
//
// A key's values are its rows, position 0 first. An integer is an INTEGER; a
// string is TEXT (UTF-8) when its units are well-formed UTF-16, and otherwise
// a BLOB of its UTF-16 units, little-endian, so that a lone surrogate (the
// escaped byte of a file name that is not UTF-8) comes back as it went in.
//
// Safety: every key and value is bound as a parameter; the store is opened
// without following a link, checked through before anything is written
// (header, quick_check, application id, schema version), and a new store is
// made beside its final name and moved there whole, so a crash while making
// it never leaves an empty file in its place. Journal: WAL, synchronous=FULL.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileEdit.h"
#include "RealServices.h"
#include "StoreFile.h"
#include "ThreadSafety.h"
#include "Utf.h"
#include "platform/XEBPreferenceSeam.h"
#include "platform/XEBSettings.h"

namespace xeb {
namespace {

constexpr char kStoreFileName[] = "preferences.db";
constexpr int kApplicationId = 0x48665072;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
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

constexpr char kSelect[] =
    "SELECT value FROM preference"
    " WHERE repository = ?1 AND key = ?2 AND position < ?3 ORDER BY position";
constexpr char kSelectAll[] =
    "SELECT key, value FROM preference WHERE repository = ?1 ORDER BY key, position";
constexpr char kCount[] = "SELECT count(*) FROM preference WHERE repository = ?1 AND key = ?2";
// Every count (a key NAMECount holding one integer) larger than the number of
// strings under NAME, where NAME holds any.
constexpr char kUnbackedCounts[] =
    "SELECT c.repository, c.key, c.value, l.entries FROM preference AS c"
    " JOIN (SELECT repository, key, count(*) AS entries FROM preference"
    "       GROUP BY repository, key) AS l"
    " ON l.repository = c.repository AND l.key = substr(c.key, 1, length(c.key) - 5)"
    " WHERE c.key GLOB '?*Count' AND c.position = 0 AND typeof(c.value) = 'integer'"
    " AND c.value > l.entries ORDER BY c.repository, c.key LIMIT 1";
constexpr char kDelete[] = "DELETE FROM preference WHERE repository = ?1 AND key = ?2";
constexpr char kInsert[] =
    "INSERT INTO preference (repository, key, position, value) VALUES (?1, ?2, ?3, ?4)";

// The values of one key.
struct Values {
  bool integers = false;
  std::vector<int> numbers;
  std::vector<std::u16string> texts;
};

bool IsWellFormed(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Binds a string as TEXT, or as a BLOB of its units when they are not
// well-formed; scratch holds the bytes until the statement has run.
int BindString(sqlite3_stmt* statement, int index, const std::u16string& units,
               std::string& scratch) {
  if (IsWellFormed(units)) {
    scratch.resize(units.size() * 3 + 1);
    scratch.resize(utf::EncodeStrictUtf8(units, scratch.data()));
    return sqlite3_bind_text64(statement, index, scratch.data(), scratch.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
  }
  scratch.clear();
  for (const char16_t u : units) {
    scratch.push_back(static_cast<char>(u & 0xFF));
    scratch.push_back(static_cast<char>(u >> 8));
  }
  return sqlite3_bind_blob64(statement, index, scratch.data(), scratch.size(), SQLITE_STATIC);
}

// The rows of one read of the store as it gave them: each key with its
// values, the bytes of every name and string in one buffer. A repository
// keeps its rows from read to read, so that once they have grown a read
// allocates nothing for them, and the strings are decoded from them
// straight into the caller's.
class Rows {
 public:
  struct Key {
    std::size_t name_at, name_size;  // in the bytes
    std::size_t first, count;        // in the values
    bool integers;
  };

  // Empties the rows; their storage stays for the next read unless a large
  // repository made it large.
  void Clear() {
    constexpr std::size_t kKeptBytes = std::size_t{1} << 20;
    if (bytes_.capacity() > kKeptBytes) {
      Rows().Swap(*this);
      return;
    }
    bytes_.clear();
    keys_.clear();
    values_.clear();
  }

  // Takes the value in column of the statement's row as the next of its
  // key's: the key named in key_column, or with key_column -1 the one key
  // these rows hold. A key that is not TEXT is skipped, as a read of one key
  // (which binds it as TEXT) never finds it. False for a value of another
  // kind than its key's first, a number beyond 32 bits or a BLOB of an odd
  // length.
  //
  // The store's connection is in multi-thread mode and used only under its
  // repository's lock, so a column's value is read through sqlite3_value
  // calls: one column call each instead of three (the type, the bytes and
  // their length), each of which checks the statement again.
  bool Take(sqlite3_stmt* statement, int key_column, int column) {
    if (key_column >= 0) {
      sqlite3_value* name = sqlite3_column_value(statement, key_column);
      if (sqlite3_value_type(name) != SQLITE_TEXT) return true;
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(name));
      const std::string_view key(text, static_cast<std::size_t>(sqlite3_value_bytes(name)));
      if (keys_.empty() || Name(keys_.back()) != key) {
        keys_.push_back({bytes_.size(), key.size(), values_.size(), 0, false});
        bytes_.append(key);
      }
    } else if (keys_.empty()) {
      keys_.push_back({0, 0, 0, 0, false});
    }
    Key& key = keys_.back();
    sqlite3_value* cell = sqlite3_column_value(statement, column);
    const int type = sqlite3_value_type(cell);
    const bool integer = type == SQLITE_INTEGER;
    if (key.count == 0) key.integers = integer;
    if (integer != key.integers || !(integer || type == SQLITE_TEXT || type == SQLITE_BLOB)) {
      return false;
    }
    Value value{};
    if (integer) {
      const std::int64_t number = sqlite3_value_int64(cell);
      if (number < INT32_MIN || number > INT32_MAX) return false;
      value.number = static_cast<int>(number);
    } else {
      const void* data = type == SQLITE_TEXT ? sqlite3_value_text(cell) : sqlite3_value_blob(cell);
      value.size = static_cast<std::size_t>(sqlite3_value_bytes(cell));
      value.blob = type == SQLITE_BLOB;
      if (value.blob && value.size % 2 != 0) return false;
      value.at = bytes_.size();
      if (value.size != 0) bytes_.append(static_cast<const char*>(data), value.size);
    }
    values_.push_back(value);
    ++key.count;
    return true;
  }

  // The key of rows read for one key; null when none was stored.
  const Key* Only() const { return keys_.empty() ? nullptr : &keys_.front(); }
  // The key called name; null when these rows do not hold it.
  const Key* Find(std::string_view name) const {
    // The store orders keys as their bytes compare (BINARY), as string_view does.
    const auto found = std::lower_bound(
        keys_.begin(), keys_.end(), name,
        [&](const Key& key, std::string_view wanted) { return Name(key) < wanted; });
    return found != keys_.end() && Name(*found) == name ? &*found : nullptr;
  }

  // Sets values[0..n) to key's first n integers.
  void Fill(const Key& key, int* values, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) values[i] = values_[key.first + i].number;
  }
  // Sets *strings[0..n) to key's first n strings; a null element is skipped.
  void Fill(const Key& key, XEBUnicodeString* const* strings, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
      if (strings[i] == nullptr) continue;
      const Value& value = values_[key.first + i];
      const char* data = bytes_.data() + value.at;
      if (!value.blob) {
        strings[i]->AssignNarrow(data, value.size);
        continue;
      }
      std::u16string units(value.size / 2, u'\0');
      for (std::size_t u = 0; u < units.size(); ++u) {
        units[u] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * u]) |
                                         (static_cast<unsigned char>(data[2 * u + 1]) << 8));
      }
      strings[i]->Reset();
      strings[i]->AppendUtf16(units);
    }
  }

 private:
  struct Value {
    std::size_t at = 0, size = 0;  // a string's bytes
    int number = 0;
    bool blob = false;  // the units of a string that is not well-formed, little-endian
  };

  std::string_view Name(const Key& key) const {
    return {bytes_.data() + key.name_at, key.name_size};
  }
  void Swap(Rows& other) {
    bytes_.swap(other.bytes_);
    keys_.swap(other.keys_);
    values_.swap(other.values_);
  }

  std::string bytes_;
  std::vector<Key> keys_;
  std::vector<Value> values_;
};

// One prepared statement, reset after each use.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepare(sqlite3* db, const char* sql) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) ==
           SQLITE_OK;
  }
  sqlite3_stmt* get() const { return statement_; }
  // Every use binds every parameter, so the bindings are left as they are.
  void Done() { sqlite3_reset(statement_); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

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

}  // namespace

// One repository on its own connection to the store.
class SqliteRepository final : public XEBSysPreferenceRepository {
 public:
  SqliteRepository(std::string name, sqlite3* db) : name_(std::move(name)), db_(db) {}
  // The statements are finalised after the body; close_v2 waits for them.
  ~SqliteRepository() override { sqlite3_close_v2(db_); }
  SqliteRepository(const SqliteRepository&) = delete;
  SqliteRepository& operator=(const SqliteRepository&) = delete;

  bool Prepare() {
    return select_.Prepare(db_, kSelect) && select_all_.Prepare(db_, kSelectAll) &&
           count_.Prepare(db_, kCount) && delete_.Prepare(db_, kDelete) &&
           insert_.Prepare(db_, kInsert) && begin_.Prepare(db_, "BEGIN IMMEDIATE") &&
           commit_.Prepare(db_, "COMMIT") && rollback_.Prepare(db_, "ROLLBACK");
  }

  int ReadPreference(const char* key, int* values, int count) override {
    if (!ValidKey(key) || values == nullptr || count < 1) return E_INVALIDARG;
    MutexLock lock(mutex_);
    Source found;
    const HRESULT hr = Load(key, count, found);
    if (FAILED(hr)) return hr;
    if (!found.integers()) return E_FAIL;
    const std::size_t filled = std::min(found.size(), static_cast<std::size_t>(count));
    if (found.unsaved != nullptr) {
      std::copy_n(found.unsaved->numbers.begin(), filled, values);
    } else {
      found.rows->Fill(*found.key, values, filled);
    }
    return filled == static_cast<std::size_t>(count) ? S_OK : S_FALSE;
  }

  int ReadPreference(const char* key, XEBUnicodeString** strings, int count) override {
    if (!ValidKey(key) || strings == nullptr || count < 1) return E_INVALIDARG;
    MutexLock lock(mutex_);
    Source found;
    const HRESULT hr = Load(key, count, found);
    if (FAILED(hr)) return hr;
    if (found.integers()) return E_FAIL;
    // Every value was checked as it was read, so from here nothing fails.
    const std::size_t filled = std::min(found.size(), static_cast<std::size_t>(count));
    if (found.unsaved != nullptr) {
      for (std::size_t i = 0; i < filled; ++i) {
        if (strings[i] == nullptr) continue;
        strings[i]->Reset();
        strings[i]->AppendUtf16(found.unsaved->texts[i]);
      }
    } else {
      found.rows->Fill(*found.key, strings, filled);
    }
    return filled == static_cast<std::size_t>(count) ? S_OK : S_FALSE;
  }

  int ReadPreference(const char* key, XEBUnicodeString* value) override {
    if (value == nullptr) return E_INVALIDARG;
    XEBUnicodeString* one[] = {value};
    return ReadPreference(key, one, 1);
  }

  int WritePreference(const char* key, const int* values, int count) override {
    if (!ValidKey(key) || values == nullptr || count < 1) return E_INVALIDARG;
    Values written;
    written.integers = true;
    written.numbers.assign(values, values + count);
    return Keep(key, std::move(written));
  }

  int WritePreference(const char* key, const XEBUnicodeString* const* strings, int count) override {
    if (!ValidKey(key) || strings == nullptr || count < 1) return E_INVALIDARG;
    Values written;
    written.texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      written.texts.emplace_back(strings[i] != nullptr ? strings[i]->Utf16()
                                                       : std::u16string_view());
    }
    return Keep(key, std::move(written));
  }

  int WritePreference(const char* key, const XEBUnicodeString* value) override {
    if (value == nullptr) return E_INVALIDARG;
    const XEBUnicodeString* one[] = {value};
    return WritePreference(key, one, 1);
  }

  HRESULT BeginRead() override {
    const std::thread::id reader = std::this_thread::get_id();
    MutexLock lock(mutex_);
    if (Snapshot* held = SnapshotOf(reader)) {
      ++held->depth;
      return S_OK;
    }
    Snapshot* snapshot = SnapshotOf(std::thread::id());  // one no thread holds
    if (snapshot == nullptr) snapshot = snapshots_.emplace_back(std::make_unique<Snapshot>()).get();
    // One statement is one read transaction: every key as one save left it.
    sqlite3_stmt* statement = select_all_.get();
    sqlite3_bind_text64(statement, 1, name_.data(), name_.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = SQLITE_DONE;
    bool ok = true;
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
      ok = snapshot->rows.Take(statement, 0, 1);
    }
    select_all_.Done();
    if (!ok || rc != SQLITE_DONE) {
      snapshot->rows.Clear();
      return E_FAIL;
    }
    snapshot->reader = reader;
    // What this process has not saved yet comes first, as it stands now.
    snapshot->unsaved = pending_;
    return S_OK;
  }

  void EndRead() override {
    MutexLock lock(mutex_);
    Snapshot* held = SnapshotOf(std::this_thread::get_id());
    if (held == nullptr) return;
    if (held->depth > 0) {
      --held->depth;
      return;
    }
    held->reader = std::thread::id();
    held->rows.Clear();
    held->unsaved.clear();
  }

  int CountPreference(const char* key) override {
    if (!ValidKey(key)) return E_INVALIDARG;
    MutexLock lock(mutex_);
    Source known;
    if (Known(key, known)) return static_cast<int>(known.size());
    sqlite3_stmt* statement = count_.get();
    sqlite3_bind_text64(statement, 1, name_.data(), name_.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(statement, 2, key, std::strlen(key), SQLITE_STATIC, SQLITE_UTF8);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    const std::int64_t rows = found ? sqlite3_column_int64(statement, 0) : -1;
    count_.Done();
    if (!found || rows < 0 || rows > INT32_MAX) return E_FAIL;
    return static_cast<int>(rows);
  }

  HRESULT SaveRepository(const char* name) override {
    if (name != nullptr && name_ != name) return E_INVALIDARG;
    MutexLock lock(mutex_);
    if (pending_.empty()) return S_OK;
    if (!Step(begin_)) return E_FAIL;
    bool ok = true;
    for (auto entry = pending_.begin(); ok && entry != pending_.end(); ++entry) {
      ok = Replace(entry->first, entry->second);
    }
    if (ok) ok = Step(commit_);
    if (!ok) {
      if (sqlite3_get_autocommit(db_) == 0) Step(rollback_);
      return E_FAIL;
    }
    pending_.clear();
    FoldLogBack();
    return S_OK;
  }

 private:
  static bool ValidKey(const char* key) { return key != nullptr && *key != '\0'; }

  int Keep(const char* key, Values values) {
    MutexLock lock(mutex_);
    pending_[key] = std::move(values);
    return S_OK;
  }

  // Runs a statement without results to its end.
  bool Step(Statement& statement) {
    const int rc = sqlite3_step(statement.get());
    statement.Done();
    return rc == SQLITE_DONE;
  }

  // The snapshot of the repository that a thread holds between BeginRead and
  // EndRead; one that no thread holds keeps its storage for the next.
  struct Snapshot {
    std::thread::id reader;                              // no thread's while it is free
    int depth = 0;                                       // BeginRead calls beyond the first
    std::map<std::string, Values, std::less<>> unsaved;  // as they stood at BeginRead
    Rows rows;
  };

  static std::size_t Size(const Values& values) {
    return values.integers ? values.numbers.size() : values.texts.size();
  }

  // Where the values of a key are read from: unsaved ones, or rows of the
  // store at key; neither for a key that a snapshot does not hold.
  struct Source {
    const Values* unsaved = nullptr;
    const Rows* rows = nullptr;
    const Rows::Key* key = nullptr;
    bool integers() const { return unsaved != nullptr ? unsaved->integers : key->integers; }
    std::size_t size() const {
      if (unsaved != nullptr) return Size(*unsaved);
      return key != nullptr ? key->count : 0;
    }
  };

  // The snapshot that reader holds, or null.
  Snapshot* SnapshotOf(std::thread::id reader) XEB_REQUIRES(mutex_) {
    for (const std::unique_ptr<Snapshot>& snapshot : snapshots_) {
      if (snapshot->reader == reader) return snapshot.get();
    }
    return nullptr;
  }

  // Finds key where this thread reads it without asking the store: the
  // unsaved values, else its snapshot's (found stays empty for a key the
  // snapshot does not hold). False when the store decides.
  bool Known(std::string_view key, Source& found) XEB_REQUIRES(mutex_) {
    if (const auto waiting = pending_.find(key); waiting != pending_.end()) {
      found.unsaved = &waiting->second;
      return true;
    }
    Snapshot* snapshot = SnapshotOf(std::this_thread::get_id());
    if (snapshot == nullptr) return false;
    if (const auto waiting = snapshot->unsaved.find(key); waiting != snapshot->unsaved.end()) {
      found.unsaved = &waiting->second;
    } else if (const Rows::Key* held = snapshot->rows.Find(key)) {
      found.rows = &snapshot->rows;
      found.key = held;
    }
    return true;
  }

  // Folds the write-ahead log back into the store after a save, so that the
  // folder holds the store and an empty log when nobody is saving. A reader
  // or writer of another process that is busy just now keeps the log as it
  // is (this is not waited for); the next save tries again.
  void FoldLogBack() {
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }

  // Finds the first limit values of key: the unsaved ones, else the
  // snapshot's (E_FAIL for a key it does not hold), else the store's, read
  // into rows_ (E_FAIL for a key it does not hold or a value it could not
  // read).
  HRESULT Load(const char* key, int limit, Source& found) XEB_REQUIRES(mutex_) {
    if (Known(key, found)) return found.unsaved != nullptr || found.key != nullptr ? S_OK : E_FAIL;
    sqlite3_stmt* statement = select_.get();
    sqlite3_bind_text64(statement, 1, name_.data(), name_.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(statement, 2, key, std::strlen(key), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(statement, 3, limit);
    rows_.Clear();
    int rc = SQLITE_DONE;
    bool ok = true;
    // The primary key keeps positions apart and this code writes them from 0
    // without a gap, so the rows in order are the values in order.
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) ok = rows_.Take(statement, -1, 0);
    select_.Done();
    if (!ok || rc != SQLITE_DONE || rows_.Only() == nullptr) return E_FAIL;
    found.rows = &rows_;
    found.key = rows_.Only();
    return S_OK;
  }

  // Replaces the store's rows of key by values, inside the open transaction.
  bool Replace(const std::string& key, const Values& values) XEB_REQUIRES(mutex_) {
    sqlite3_stmt* remove = delete_.get();
    sqlite3_bind_text64(remove, 1, name_.data(), name_.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(remove, 2, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (!Step(delete_)) return false;
    const std::size_t count = values.integers ? values.numbers.size() : values.texts.size();
    sqlite3_stmt* insert = insert_.get();
    for (std::size_t i = 0; i < count; ++i) {
      sqlite3_bind_text64(insert, 1, name_.data(), name_.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_text64(insert, 2, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(i));
      const int rc = values.integers ? sqlite3_bind_int(insert, 4, values.numbers[i])
                                     : BindString(insert, 4, values.texts[i], scratch_);
      if (rc != SQLITE_OK || !Step(insert_)) {
        insert_.Done();
        return false;
      }
    }
    return true;
  }

  const std::string name_;
  sqlite3* const db_;
  Mutex mutex_;
  std::map<std::string, Values, std::less<>> pending_ XEB_GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<Snapshot>> snapshots_ XEB_GUARDED_BY(mutex_);
  Rows rows_ XEB_GUARDED_BY(mutex_);            // a read's outside a snapshot
  std::string scratch_ XEB_GUARDED_BY(mutex_);  // the bytes of the string being inserted
  Statement select_, select_all_, count_, delete_, insert_, begin_, commit_, rollback_;
};

RealPreferenceStore::RealPreferenceStore() = default;
RealPreferenceStore::~RealPreferenceStore() = default;

XEBSysPreferenceRepository* RealPreferenceStore::GetRepository(const char* name, std::string& why) {
  if (name == nullptr || *name == '\0') {
    why = "a repository needs a name";
    return nullptr;
  }
  MutexLock lock(mutex_);
  if (const auto found = repositories_.find(name); found != repositories_.end()) {
    return found->second.get();
  }
  std::string path;
  if (FAILED(StoreFilePath(true, path))) {
    why = "no settings folder for the preference store (set XEBSettingsDir)";
    return nullptr;
  }
  std::string trouble;
  sqlite3* db = OpenStore(path, false, trouble);
  if (db == nullptr && store::Inspect(path, 0).kind == store::FileKind::kMissing) {
    if (CreateStore(path, trouble)) db = OpenStore(path, false, trouble);
  }
  if (db == nullptr) {
    why = path + ": " + trouble;
    return nullptr;
  }
  auto repository = std::make_unique<SqliteRepository>(name, db);
  if (!repository->Prepare()) {
    why = path + ": " + SqliteTrouble(db, sqlite3_errcode(db));
    return nullptr;
  }
  XEBSysPreferenceRepository* given = repository.get();
  repositories_.emplace(name, std::move(repository));
  return given;
}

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

XEBSysPreferenceRepository::~XEBSysPreferenceRepository() = default;
HRESULT XEBSysPreferenceRepository::BeginRead() { return S_OK; }
void XEBSysPreferenceRepository::EndRead() {}
int XEBSysPreferenceRepository::CountPreference(const char*) { return E_NOTIMPL; }

XEBSysPreferenceRepository* XEBSysPreferenceRepository::GetPreferenceRepository(const char* name) {
  std::string why;
  return xeb::Current<xeb::PreferenceStore>().GetRepository(name, why);
}

XEBSysPreferenceRepository* XEBOpenPreferenceRepository(const char* name, std::string& why) {
  std::string trouble;
  XEBSysPreferenceRepository* repository =
      xeb::Current<xeb::PreferenceStore>().GetRepository(name, trouble);
  if (repository == nullptr) why = trouble;
  return repository;
}

HRESULT XEBGetPreferenceStorePath(XEBUnicodeString& path) {
  return xeb::Current<xeb::PreferenceStore>().StorePath(path);
}

HRESULT XEBCheckPreferenceStore(std::string& finding) {
  return xeb::Current<xeb::PreferenceStore>().CheckStore(finding);
}
