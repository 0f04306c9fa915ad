// Saving and reading a 100-entry exchange list through the preference
// services, against the same statements issued straight to SQLite, in the
// same folder and the same run.
//
// Save: the same statements on a store of the same schema and settings (WAL,
// synchronous=FULL). The services' save also copies the list and keeps the
// writes until the commit.
//
// Read: a second connection to the services' own store runs the statement
// the repository's snapshot runs (every key of the repository, one read
// transaction) and makes the caller's array and export folder straight from
// its rows; both reads are checked to give the same answer before anything
// is timed. A second peer reads the three keys with three statements inside
// one explicit read transaction, to tell the cost of the one-statement form.
//
// The stores live in a fresh folder under $HFS_BENCH_DIR (default: the
// current folder), removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "RatioReporter.h"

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

// Both peers prepare their statements once and step the ones that return
// no rows the same way.
bool Prepare(sqlite3* db, sqlite3_stmt*& statement, const char* sql) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
         SQLITE_OK;
}

bool Run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE;
}

// The peer: one connection, statements prepared once.
class Peer {
 public:
  Peer() {
    const std::string path = (Folder() / "peer.db").string();
    ok_ =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE IF NOT EXISTS preference (repository TEXT NOT NULL,"
                     " key TEXT NOT NULL, position INTEGER NOT NULL CHECK (position >= 0),"
                     " value NOT NULL, PRIMARY KEY (repository, key, position)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr) == SQLITE_OK &&
        Prepare(db_, delete_, "DELETE FROM preference WHERE repository = ?1 AND key = ?2") &&
        Prepare(
            db_, insert_,
            "INSERT INTO preference (repository, key, position, value) VALUES (?1, ?2, ?3, ?4)") &&
        Prepare(db_, begin_, "BEGIN IMMEDIATE") && Prepare(db_, commit_, "COMMIT");
    for (int i = 0; i < kEntries; ++i) entries_.push_back(Entry(i));
  }
  ~Peer() {
    for (sqlite3_stmt* s : {delete_, insert_, begin_, commit_}) sqlite3_finalize(s);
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

 private:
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
  sqlite3* db_ = nullptr;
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

// What a read hands back: the result, the strings, the count and the export
// folder.
struct Answer {
  HRESULT result = E_FAIL;
  std::vector<std::u16string> folders;
  int count = 0;
  std::u16string export_folder;
  bool operator==(const Answer& other) const {
    return result == other.result && folders == other.folders && count == other.count &&
           export_folder == other.export_folder;
  }
};

// The caller's side of a read: the array and its strings released.
void Release(XEBUnicodeString** folders, int count) {
  for (int i = 0; i < count; ++i) delete folders[i];
  delete[] folders;
}

// The reading peer: a connection of its own to the services' store, the
// statements prepared once.
class Reader {
 public:
  Reader() {
    const std::string path = (Folder() / "preferences.db").string();
    ok_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                          nullptr) == SQLITE_OK &&
          Prepare(db_, all_,
                  "SELECT key, value FROM preference WHERE repository = ?1"
                  " ORDER BY key, position") &&
          Prepare(db_, select_,
                  "SELECT value FROM preference WHERE repository = ?1 AND key = ?2"
                  " AND position < ?3 ORDER BY position") &&
          Prepare(db_, begin_, "BEGIN") && Prepare(db_, commit_, "COMMIT");
  }
  ~Reader() {
    for (sqlite3_stmt* s : {all_, select_, begin_, commit_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  bool ok() const { return ok_; }

  // The repository's statement: every key's rows in one step through, the
  // list's strings made as they come and handed over once the count is seen.
  HRESULT Read(XEBUnicodeString**& folders, int& count, XEBUnicodeString& export_folder) {
    sqlite3_bind_text(all_, 1, "PLMWgp", -1, SQLITE_STATIC);
    int stored = 0;
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
      if (std::strcmp(key, "ExchangeSpace") == 0) {
        list_.push_back(new XEBUnicodeString(Text(all_, 1)));
      } else if (std::strcmp(key, "ExchangeSpaceCount") == 0) {
        stored = sqlite3_column_int(all_, 1);
      } else if (std::strcmp(key, "ExportFolder") == 0) {
        export_folder = Text(all_, 1);
      }
    }
    sqlite3_reset(all_);
    const bool whole = rc == SQLITE_DONE && stored > 0 && list_.size() >= std::size_t(stored);
    if (whole) {
      folders = new XEBUnicodeString*[static_cast<std::size_t>(stored)];
      std::copy_n(list_.begin(), stored, folders);
      count = stored;
    }
    for (std::size_t i = whole ? std::size_t(stored) : 0; i < list_.size(); ++i) delete list_[i];
    list_.clear();
    return whole ? S_OK : E_FAIL;
  }

  // The three keys with three statements inside one read transaction.
  HRESULT ReadPerKey(XEBUnicodeString**& folders, int& count, XEBUnicodeString& export_folder) {
    if (!Run(begin_)) return E_FAIL;
    int stored = 0;
    Select("ExchangeSpaceCount", 1, [&](sqlite3_stmt* s) { stored = sqlite3_column_int(s, 0); });
    if (stored <= 0) {
      Run(commit_);
      return E_FAIL;
    }
    folders = new XEBUnicodeString*[static_cast<std::size_t>(stored)];
    for (int i = 0; i < stored; ++i) folders[i] = new XEBUnicodeString();
    count = stored;
    int at = 0;
    Select("ExchangeSpace", stored, [&](sqlite3_stmt* s) { *folders[at++] = Text(s, 0); });
    Select("ExportFolder", 1, [&](sqlite3_stmt* s) { export_folder = Text(s, 0); });
    return Run(commit_) ? S_OK : E_FAIL;
  }

 private:
  static XEBUnicodeString Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return XEBUnicodeString::FromNarrow(
        text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  }
  template <class Row>
  void Select(const char* key, int limit, Row row) {
    sqlite3_bind_text(select_, 1, "PLMWgp", -1, SQLITE_STATIC);
    sqlite3_bind_text(select_, 2, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(select_, 3, limit);
    while (sqlite3_step(select_) == SQLITE_ROW) row(select_);
    sqlite3_reset(select_);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  std::vector<XEBUnicodeString*> list_;  // kept from read to read
  bool ok_ = false;
};

// The services' store holds the list once this has run.
bool SaveTheList() {
  Folder();
  XEBListValXEBUnicodeString list = List();
  XEBUnicodeString folder("/srv/export");
  return HalvexPreferenceFileServices::SaveToPreferenceFile(ExchangeSpaceMode, list, folder) ==
         S_OK;
}

Reader& TheReader() {
  static Reader reader;
  return reader;
}

HRESULT ReadServices(XEBUnicodeString**& folders, int& count, XEBUnicodeString& export_folder) {
  return HalvexPreferenceFileServices::ReadPreferenceFile(ExchangeSpaceMode, folders, count,
                                                          export_folder);
}
HRESULT ReadSnapshotPeer(XEBUnicodeString**& folders, int& count, XEBUnicodeString& export_folder) {
  return TheReader().Read(folders, count, export_folder);
}
HRESULT ReadPerKeyPeer(XEBUnicodeString**& folders, int& count, XEBUnicodeString& export_folder) {
  return TheReader().ReadPerKey(folders, count, export_folder);
}

template <class ReadFn>
Answer AnswerOf(ReadFn read) {
  Answer answer;
  XEBUnicodeString** folders = nullptr;
  XEBUnicodeString export_folder;
  answer.result = read(folders, answer.count, export_folder);
  if (SUCCEEDED(answer.result)) {
    for (int i = 0; i < answer.count; ++i) answer.folders.emplace_back(folders[i]->Utf16());
    Release(folders, answer.count);
  }
  answer.export_folder = export_folder.Utf16();
  return answer;
}

template <class ReadFn>
void TimeRead(benchmark::State& state, ReadFn read) {
  for (auto _ : state) {
    XEBUnicodeString** folders = nullptr;
    int count = 0;
    XEBUnicodeString export_folder;
    if (read(folders, count, export_folder) != S_OK || count != kEntries) {
      state.SkipWithError("read failed");
      break;
    }
    Release(folders, count);
  }
}

void BM_Read_Services(benchmark::State& state) { TimeRead(state, ReadServices); }
void BM_Read_Sqlite(benchmark::State& state) { TimeRead(state, ReadSnapshotPeer); }
void BM_Read_SqlitePerKey(benchmark::State& state) { TimeRead(state, ReadPerKeyPeer); }

BENCHMARK(BM_Save_Services)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Services)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_SqlitePerKey)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Before any timing: the peers must read what the services read. The
  // saves of both write the same list again, so it holds for every round.
  if (!SaveTheList() || !TheReader().ok()) {
    std::cerr << "the services' store could not be made or opened\n";
    return 1;
  }
  const Answer expected = AnswerOf(ReadServices);
  if (expected.result != S_OK || expected.count != kEntries) {
    std::cerr << "the services' read failed\n";
    return 1;
  }
  if (!(AnswerOf(ReadSnapshotPeer) == expected) || !(AnswerOf(ReadPerKeyPeer) == expected)) {
    std::cerr << "a peer's read differs from the services'\n";
    return 1;
  }
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as ratios (below 1: faster than the peer)\n";
  reporter.PrintRatio("BM_Save_Services", "BM_Save_Sqlite");
  reporter.PrintRatio("BM_Read_Services", "BM_Read_Sqlite", 1.10);
  reporter.PrintRatio("BM_Read_Services", "BM_Read_SqlitePerKey");
  reporter.PrintRatio("BM_Read_SqlitePerKey", "BM_Read_Sqlite");
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
