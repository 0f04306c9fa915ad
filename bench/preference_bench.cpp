// Saving and reading a 100-entry exchange list through the preference
// services, against the same statements issued straight to SQLite on a
// store of the same schema and settings (WAL, synchronous=FULL), in the same
// folder and the same run. The services' save also copies the list and
// keeps the writes until the commit; their read also makes the caller's
// array. The peer makes the same strings from the rows.
//
// The stores live in a fresh folder under $HFS_BENCH_DIR (default: the
// build's bin/ folder's parent), removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HalvexFileServices.h"

namespace {

constexpr int kEntries = 100;

std::filesystem::path& Folder() {
  static std::filesystem::path folder = [] {
    const char* dir = std::getenv("HFS_BENCH_DIR");
    std::filesystem::path base = dir != nullptr && *dir != '\0' ? std::filesystem::path(dir)
                                                                : std::filesystem::current_path();
    std::filesystem::path made = base / "preference-bench-data";
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    setenv("XEBSettingsDir", made.c_str(), 1);
    return made;
  }();
  return folder;
}

std::string Entry(int i) { return "/srv/exchange/projects/space-" + std::to_string(i) + "/in"; }

XEBListValXEBUnicodeString List() {
  XEBListValXEBUnicodeString list;
  for (int i = 0; i < kEntries; ++i) list.Append(XEBUnicodeString(Entry(i).c_str()));
  return list;
}

void Check(bool ok, benchmark::State& state, const char* what) {
  if (!ok) state.SkipWithError(what);
}

void BM_Save_Services(benchmark::State& state) {
  Folder();
  XEBListValXEBUnicodeString list = List();
  XEBUnicodeString folder("/srv/export");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        HalvexPreferenceFileServices::SaveToPreferenceFile(ExchangeSpaceMode, list, folder));
  }
}

void BM_Read_Services(benchmark::State& state) {
  Folder();
  XEBListValXEBUnicodeString list = List();
  XEBUnicodeString folder("/srv/export");
  HalvexPreferenceFileServices::SaveToPreferenceFile(ExchangeSpaceMode, list, folder);
  for (auto _ : state) {
    XEBUnicodeString** folders = nullptr;
    int count = 0;
    XEBUnicodeString export_folder;
    const HRESULT hr = HalvexPreferenceFileServices::ReadPreferenceFile(ExchangeSpaceMode, folders,
                                                                        count, export_folder);
    if (hr != S_OK || count != kEntries) {
      state.SkipWithError("read failed");
      break;
    }
    for (int i = 0; i < count; ++i) delete folders[i];
    delete[] folders;
  }
}

// The peer: one connection, statements prepared once.
class Peer {
 public:
  Peer() {
    const std::string path = (Folder() / "peer.db").string();
    ok_ =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE IF NOT EXISTS preference (repository TEXT NOT NULL,"
                     " key TEXT NOT NULL, position INTEGER NOT NULL CHECK (position >= 0),"
                     " value NOT NULL, PRIMARY KEY (repository, key, position)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr) == SQLITE_OK &&
        Prepare(select_,
                "SELECT value FROM preference WHERE repository = ?1 AND key = ?2 AND position < ?3 "
                "ORDER BY position") &&
        Prepare(delete_, "DELETE FROM preference WHERE repository = ?1 AND key = ?2") &&
        Prepare(
            insert_,
            "INSERT INTO preference (repository, key, position, value) VALUES (?1, ?2, ?3, ?4)") &&
        Prepare(begin_, "BEGIN IMMEDIATE") && Prepare(commit_, "COMMIT");
    for (int i = 0; i < kEntries; ++i) entries_.push_back(Entry(i));
  }
  ~Peer() {
    for (sqlite3_stmt* s : {select_, delete_, insert_, begin_, commit_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  bool ok() const { return ok_; }

  bool Save() {
    bool ok = Run(begin_);
    ok = ok &&
         Replace(
             "ExchangeSpace",
             [&](int i) { return Bind(insert_, entries_[static_cast<std::size_t>(i)]); }, kEntries);
    ok = ok && Replace(
                   "ExchangeSpaceCount",
                   [&](int) { return sqlite3_bind_int(insert_, 4, kEntries) == SQLITE_OK; }, 1);
    ok = ok && Replace(
                   "ExportFolder", [&](int) { return Bind(insert_, export_); }, 1);
    return ok && Run(commit_);
  }

  // The three reads of a list, into a new array of new strings.
  bool Read() {
    int count = 0;
    if (!Select("ExchangeSpaceCount", 1,
                [&](sqlite3_stmt* s) { count = sqlite3_column_int(s, 0); }) ||
        count != kEntries) {
      return false;
    }
    auto** folders = new XEBUnicodeString*[static_cast<std::size_t>(count)];
    for (int i = 0; i < count; ++i) folders[i] = new XEBUnicodeString();
    int at = 0;
    Select("ExchangeSpace", count, [&](sqlite3_stmt* s) {
      *folders[at++] = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
    XEBUnicodeString export_folder;
    Select("ExportFolder", 1, [&](sqlite3_stmt* s) {
      export_folder = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
    for (int i = 0; i < count; ++i) delete folders[i];
    delete[] folders;
    return at == count;
  }

 private:
  bool Prepare(sqlite3_stmt*& statement, const char* sql) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
           SQLITE_OK;
  }
  static bool Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
  }
  static bool Bind(sqlite3_stmt* statement, const std::string& text) {
    return sqlite3_bind_text64(statement, 4, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
  }
  void Key(sqlite3_stmt* statement, const char* key) {
    sqlite3_bind_text(statement, 1, "PLMWgp", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, key, -1, SQLITE_STATIC);
  }
  template <class BindValue>
  bool Replace(const char* key, BindValue bind_value, int count) {
    Key(delete_, key);
    if (!Run(delete_)) return false;
    for (int i = 0; i < count; ++i) {
      Key(insert_, key);
      sqlite3_bind_int64(insert_, 3, i);
      if (!bind_value(i) || !Run(insert_)) return false;
    }
    return true;
  }
  template <class Row>
  bool Select(const char* key, int limit, Row row) {
    Key(select_, key);
    sqlite3_bind_int(select_, 3, limit);
    int rc;
    int rows = 0;
    while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
      row(select_);
      ++rows;
    }
    sqlite3_reset(select_);
    return rc == SQLITE_DONE && rows > 0;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  std::vector<std::string> entries_;
  const std::string export_ = "/srv/export";
  bool ok_ = false;
};

Peer& ThePeer() {
  static Peer peer;
  return peer;
}

void BM_Save_Sqlite(benchmark::State& state) {
  Peer& peer = ThePeer();
  Check(peer.ok(), state, "no peer store");
  for (auto _ : state) {
    if (!peer.Save()) {
      state.SkipWithError("peer save failed");
      break;
    }
  }
}

void BM_Read_Sqlite(benchmark::State& state) {
  Peer& peer = ThePeer();
  Check(peer.ok() && peer.Save(), state, "no peer store");
  for (auto _ : state) {
    if (!peer.Read()) {
      state.SkipWithError("peer read failed");
      break;
    }
  }
}

BENCHMARK(BM_Save_Services)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Services)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Sqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
