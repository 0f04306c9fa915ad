// Preference repositories: each one's reads and writes on its own
// connection to the store (PreferenceStoreFile.cpp), its written keys kept
// until a save commits them in one transaction.
//
// A key's values are its rows in the store's one table (its schema stands
// in PreferenceStoreFile.cpp), position 0 first. An integer is an INTEGER; a
// string is TEXT (UTF-8) when its units are well-formed UTF-16, and otherwise
// a BLOB of its UTF-16 units, little-endian, so that a lone surrogate (the
// escaped byte of a file name that is not UTF-8) comes back as it went in.
//
// Every key and value is bound as a parameter, never spliced into the SQL.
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

#include "PreferenceStoreFile.h"
#include "RealServices.h"
#include "StoreFile.h"
#include "ThreadSafety.h"
#include "Utf.h"
#include "platform/XEBPreferenceSeam.h"
#include "platform/XEBSettings.h"

namespace xeb {
namespace {

constexpr char kSelect[] =
    "SELECT value FROM preference"
    " WHERE repository = ?1 AND key = ?2 AND position < ?3 ORDER BY position";
constexpr char kSelectAll[] =
    "SELECT key, value FROM preference WHERE repository = ?1 ORDER BY key, position";
constexpr char kCount[] = "SELECT count(*) FROM preference WHERE repository = ?1 AND key = ?2";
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
    sqlite3_busy_timeout(db_, prefs::kBusyTimeoutMs);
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
    const std::size_t count = Size(values);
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
  if (FAILED(prefs::StoreFilePath(true, path))) {
    why = "no settings folder for the preference store (set XEBSettingsDir)";
    return nullptr;
  }
  std::string trouble;
  sqlite3* db = prefs::OpenStore(path, false, trouble);
  if (db == nullptr && store::Inspect(path, 0).kind == store::FileKind::kMissing) {
    if (prefs::CreateStore(path, trouble)) db = prefs::OpenStore(path, false, trouble);
  }
  if (db == nullptr) {
    why = path + ": " + trouble;
    return nullptr;
  }
  auto repository = std::make_unique<SqliteRepository>(name, db);
  if (!repository->Prepare()) {
    why = path + ": " + prefs::SqliteTrouble(db, sqlite3_errcode(db));
    return nullptr;
  }
  XEBSysPreferenceRepository* given = repository.get();
  repositories_.emplace(name, std::move(repository));
  return given;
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
