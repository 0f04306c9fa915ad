// The preference repositories on their store: round trips, failing reads,
// one object per name, damaged stores refused untouched, and (POSIX) a save
// killed at random moments, eight processes saving at once, and the sqlite3
// tool reading what was saved.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBPreferenceSeam.h"
#include "platform/XEBSysPreferenceRepository.h"
#include "support/ScopedTempDir.h"
#include "support/SettingsAt.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#endif

namespace {

namespace fs = std::filesystem;
using hfs_test::SettingsAt;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spill(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Repository objects live as long as the process, so every test takes
// names of its own, in a settings folder of its own.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  PreferenceStoreTest() : settings_(dir_.path().string()), installed_(settings_) {}

  std::string Unique(const std::string& what = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->name()) + "." + what + std::to_string(counter_++);
  }
  fs::path StorePath() const { return dir_.path() / "preferences.db"; }
  XEBSysPreferenceRepository* Open(const std::string& name) {
    std::string why;
    XEBSysPreferenceRepository* repository = XEBOpenPreferenceRepository(name.c_str(), why);
    EXPECT_NE(repository, nullptr) << why;
    return repository;
  }

  hfs_test::ScopedTempDir dir_;
  SettingsAt settings_;
  xeb::ScopedService<xeb::Environment> installed_;
  int counter_ = 0;
};

XEBUnicodeString Units(std::u16string units) {
  return XEBUnicodeString::FromUtf16(std::move(units));
}

TEST_F(PreferenceStoreTest, StringsComeBackExactlyFromTheStore) {
  struct Row {
    const char* what;
    XEBUnicodeString text;
  };
  const std::vector<Row> rows = {
      {"empty", XEBUnicodeString("")},
      {"ascii", XEBUnicodeString("/srv/exchange")},
      {"non-ASCII", XEBUnicodeString("C:\\\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")},
      {"10,000 characters", XEBUnicodeString(XEBUnicodeChar('x'), 10000)},
      {"quotes and SQL", XEBUnicodeString("it's \"x\"'); DROP TABLE preference; --")},
      // A Linux folder whose name is not UTF-8: its bytes are escaped as
      // lone surrogates and must come back to the same bytes.
      {"path not UTF-8", XEBUnicodeString("/home/u/caf\xe9/\xff\xfe")},
      {"lone surrogates", Units(u"a\xD800"
                                u"b\xDC41"
                                u"c\xDFFF")},
      {"a NUL inside", Units(std::u16string(u"a\0b", 3))},
  };
  XEBSysPreferenceRepository* repository = Open(Unique());
  ASSERT_NE(repository, nullptr);
  std::vector<const XEBUnicodeString*> all;
  for (const Row& row : rows) all.push_back(&row.text);
  ASSERT_EQ(repository->WritePreference("list", all.data(), static_cast<int>(all.size())), S_OK);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(repository->WritePreference(("one" + std::to_string(i)).c_str(), &rows[i].text),
              S_OK);
  }
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);  // reads now come from the store

  // Key by key from the store, then from one snapshot of every key; the
  // strings read into already hold a long text, whose block is reused.
  std::vector<XEBUnicodeString> back(rows.size());
  std::vector<XEBUnicodeString*> pointers;
  for (XEBUnicodeString& s : back) pointers.push_back(&s);
  for (const bool snapshot : {false, true}) {
    SCOPED_TRACE(snapshot ? "snapshot" : "store");
    if (snapshot) {
      ASSERT_EQ(repository->BeginRead(), S_OK);
    }
    for (XEBUnicodeString& s : back) s = XEBUnicodeString(XEBUnicodeChar('?'), 40);
    ASSERT_EQ(repository->ReadPreference("list", pointers.data(), static_cast<int>(rows.size())),
              S_OK);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].what);
      EXPECT_TRUE(back[i].Utf16() == rows[i].text.Utf16());
      XEBUnicodeString single("preset");
      EXPECT_EQ(repository->ReadPreference(("one" + std::to_string(i)).c_str(), &single), S_OK);
      EXPECT_TRUE(single.Utf16() == rows[i].text.Utf16());
    }
    if (snapshot) repository->EndRead();
  }
#if !defined(_WIN32)
  // And the folder's name goes back to the system as the bytes it came as.
  EXPECT_STREQ(back[5].ConvertToChar(), "/home/u/caf\xe9/\xff\xfe");
#endif
}

TEST_F(PreferenceStoreTest, ReadsSeeUnsavedWritesFirstAndFailWithoutChangingAnything) {
  XEBSysPreferenceRepository* repository = Open(Unique());
  ASSERT_NE(repository, nullptr);
  const int saved[] = {5, -7};
  ASSERT_EQ(repository->WritePreference("n", saved, 2), S_OK);
  XEBUnicodeString word("word");
  ASSERT_EQ(repository->WritePreference("s", &word), S_OK);
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  const int waiting = 9;
  ASSERT_EQ(repository->WritePreference("n", &waiting, 1), S_OK);

  int value = 0;
  EXPECT_EQ(repository->ReadPreference("n", &value, 1), S_OK);
  EXPECT_EQ(value, 9) << "an unsaved write comes first";

  struct Failing {
    const char* what;
    const char* key;
    int count;
    int expected;
  };
  const std::vector<Failing> integer_reads = {
      {"not stored", "missing", 1, E_FAIL},   {"a string key", "s", 1, E_FAIL},
      {"null key", nullptr, 1, E_INVALIDARG}, {"empty key", "", 1, E_INVALIDARG},
      {"count 0", "n", 0, E_INVALIDARG},
  };
  for (const Failing& row : integer_reads) {
    SCOPED_TRACE(row.what);
    int untouched = 42;
    const int result = repository->ReadPreference(row.key, &untouched, row.count);
    EXPECT_LT(result, 0);
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(untouched, 42);
  }
  XEBUnicodeString text("untouched");
  EXPECT_EQ(repository->ReadPreference("n", &text), E_FAIL) << "integers are not a string";
  EXPECT_EQ(repository->ReadPreference("missing", &text), E_FAIL);
  EXPECT_STREQ(text.ConvertToChar(), "untouched");

  // More asked for than stored: what is stored is filled, S_FALSE.
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  int three[] = {0, 0, 33};
  EXPECT_EQ(repository->ReadPreference("n", three, 3), S_FALSE);
  EXPECT_EQ(three[0], 9);
  EXPECT_EQ(three[2], 33);
}

TEST_F(PreferenceStoreTest, OneObjectPerNameSharedByThreads) {
  EXPECT_EQ(XEBSysPreferenceRepository::GetPreferenceRepository(nullptr), nullptr);
  EXPECT_EQ(XEBSysPreferenceRepository::GetPreferenceRepository(""), nullptr);
  const std::string name = Unique();
  constexpr int kThreads = 8;
  std::vector<XEBSysPreferenceRepository*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      XEBSysPreferenceRepository* repository =
          XEBSysPreferenceRepository::GetPreferenceRepository(name.c_str());
      seen[static_cast<std::size_t>(t)] = repository;
      if (repository == nullptr) return;
      for (int i = 0; i < 20; ++i) {
        const int value = t * 100 + i;
        const std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
        repository->WritePreference(key.c_str(), &value, 1);
        if (i % 5 == 4) repository->SaveRepository(nullptr);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(seen[0], nullptr);
  for (XEBSysPreferenceRepository* repository : seen) EXPECT_EQ(repository, seen[0]);
  EXPECT_EQ(XEBSysPreferenceRepository::GetPreferenceRepository(name.c_str()), seen[0]);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < 20; ++i) {
      int value = -1;
      const std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
      EXPECT_EQ(seen[0]->ReadPreference(key.c_str(), &value, 1), S_OK) << key;
      EXPECT_EQ(value, t * 100 + i) << key;
    }
  }
}

TEST_F(PreferenceStoreTest, SavingUnderAnotherNameCommitsNothing) {
  const std::string name = Unique();
  XEBSysPreferenceRepository* repository = Open(name);
  ASSERT_NE(repository, nullptr);
  const int one = 1;
  ASSERT_EQ(repository->WritePreference("k", &one, 1), S_OK);
  EXPECT_EQ(repository->SaveRepository("another"), E_INVALIDARG);
  EXPECT_EQ(repository->SaveRepository(name.c_str()), S_OK);
  EXPECT_EQ(repository->SaveRepository(nullptr), S_OK) << "nothing left to save";
}

TEST_F(PreferenceStoreTest, CheckTellsMissingSoundAndWhere) {
  std::string finding;
  EXPECT_EQ(XEBCheckPreferenceStore(finding), S_FALSE);
  EXPECT_NE(finding.find("no preference store yet"), std::string::npos) << finding;
  ASSERT_NE(Open(Unique()), nullptr);
  EXPECT_EQ(XEBCheckPreferenceStore(finding), S_OK);
  EXPECT_NE(finding.find("sound"), std::string::npos) << finding;
  XEBUnicodeString where;
  ASSERT_EQ(XEBGetPreferenceStorePath(where), S_OK);
  EXPECT_EQ(fs::path(where.ConvertToChar()), StorePath());
}

// Saves write a list with its count in one transaction, so a count larger
// than its list comes from damage or a foreign writer: the check says so.
TEST_F(PreferenceStoreTest, CheckTellsACountItsListCannotBack) {
  XEBSysPreferenceRepository* repository = Open(Unique());
  ASSERT_NE(repository, nullptr);
  XEBUnicodeString a("a"), b("b");
  const XEBUnicodeString* two[] = {&a, &b};
  const int sound = 2, damaged = 2000000000, other = 9;
  ASSERT_EQ(repository->WritePreference("ExchangeSpace", two, 2), S_OK);
  ASSERT_EQ(repository->WritePreference("ExchangeSpaceCount", &sound, 1), S_OK);
  // A count whose name has no list beside it is no list's count.
  ASSERT_EQ(repository->WritePreference("RetryCount", &other, 1), S_OK);
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  std::string finding;
  EXPECT_EQ(XEBCheckPreferenceStore(finding), S_OK) << finding;
  EXPECT_EQ(repository->CountPreference("ExchangeSpace"), 2);
  EXPECT_EQ(repository->CountPreference("Missing"), 0);

  ASSERT_EQ(repository->WritePreference("ExchangeSpaceCount", &damaged, 1), S_OK);
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  EXPECT_EQ(XEBCheckPreferenceStore(finding), E_FAIL);
  EXPECT_NE(finding.find("is damaged (the count ExchangeSpaceCount of the repository "),
            std::string::npos)
      << finding;
  EXPECT_NE(finding.find("is 2000000000, but ExchangeSpace holds 2 entries"), std::string::npos)
      << finding;
}

// After a save the write-ahead log is folded back into the store, so the
// folder holds the store and little else when nobody is saving.
TEST_F(PreferenceStoreTest, TheLogIsFoldedBackAfterEachSave) {
  XEBSysPreferenceRepository* repository = Open(Unique());
  ASSERT_NE(repository, nullptr);
  const XEBUnicodeString big(XEBUnicodeChar('x'), 4000);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(repository->WritePreference("cycle", &i, 1), S_OK);
    ASSERT_EQ(repository->WritePreference("text", &big), S_OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  }
  const fs::path log = StorePath().string() + "-wal";
  const std::uintmax_t log_size = fs::exists(log) ? fs::file_size(log) : 0;
  EXPECT_EQ(log_size, 0u) << "the log kept what was saved";
  EXPECT_LT(fs::file_size(StorePath()), 200u * 1024) << "the store holds one generation";
}

#if !defined(_WIN32)
// Between BeginRead and EndRead a thread reads the store as it was when the
// read began, whatever another writer saves meanwhile; after it, the store
// as it is.
TEST_F(PreferenceStoreTest, AReadBegunSeesOneSaveUntilItEnds) {
  const std::string name = Unique();
  XEBSysPreferenceRepository* reader = Open(name);
  ASSERT_NE(reader, nullptr);
  const int one = 1, two = 2;
  ASSERT_EQ(reader->WritePreference("n", &one, 1), S_OK);
  ASSERT_EQ(reader->WritePreference("m", &one, 1), S_OK);
  ASSERT_EQ(reader->SaveRepository(nullptr), S_OK);
  ASSERT_EQ(reader->BeginRead(), S_OK);
  // Another process saves n and m as 5 in one transaction.
  const std::string update = "sqlite3 '" + StorePath().string() +
                             "' \"UPDATE preference SET value = 5 WHERE repository = '" + name +
                             "'\"";
  ASSERT_EQ(std::system(update.c_str()), 0);
  int n = 0, m = 0;
  EXPECT_EQ(reader->ReadPreference("n", &n, 1), S_OK);
  ASSERT_EQ(reader->BeginRead(), S_OK);  // nested: the outer snapshot holds
  reader->EndRead();
  EXPECT_EQ(reader->ReadPreference("m", &m, 1), S_OK);
  EXPECT_EQ(n * 10 + m, 11) << "both as the first save left them";
  EXPECT_EQ(reader->ReadPreference("absent", &n, 1), E_FAIL);
  reader->EndRead();
  EXPECT_EQ(reader->ReadPreference("m", &m, 1), S_OK);
  EXPECT_EQ(m, 5) << "after the read, the store as it is";
  ASSERT_EQ(reader->BeginRead(), S_OK);  // a new snapshot, nothing of the last one
  EXPECT_EQ(reader->ReadPreference("n", &n, 1), S_OK);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(reader->CountPreference("m"), 1);
  reader->EndRead();
  ASSERT_EQ(reader->WritePreference("n", &two, 1), S_OK);
  EXPECT_EQ(reader->ReadPreference("n", &n, 1), S_OK);
  EXPECT_EQ(n, 2) << "unsaved writes come first";
}
#endif

// A store that is not sound is refused as it is: no repository, its bytes
// untouched, and the reason names the file.
TEST_F(PreferenceStoreTest, DamagedStoresAreRefusedAndLeftAsTheyAre) {
  // A sound store, as it stands on disk right after it was made.
  hfs_test::ScopedTempDir elsewhere;
  std::string sound;
  {
    SettingsAt other(elsewhere.path().string());
    xeb::ScopedService<xeb::Environment> there(other);
    ASSERT_NE(Open(Unique("sound")), nullptr);
    sound = Slurp(elsewhere.path() / "preferences.db");
  }
  ASSERT_EQ(sound.size(), 8192U) << "two pages: the header and the table";
  const auto flipped = [&](std::size_t at) {
    std::string bytes = sound;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };

  struct Row {
    const char* what;
    std::string bytes;  // the store file's content, unless a folder or a link
    bool folder;
    bool link;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {"empty", "", false, false, "is empty"},
      {"text", "ExchangeSpace=/srv/x\n", false, false, "is not an SQLite database"},
      {"truncated inside a page", sound.substr(0, 5000), false, false, "is truncated"},
      {"truncated to its first page", sound.substr(0, 4096), false, false, "is truncated"},
      {"flipped magic byte", flipped(0), false, false, "is not an SQLite database"},
      {"flipped page size byte", flipped(16), false, false, "page size"},
      {"flipped application id byte", flipped(71), false, false, "another program"},
      {"flipped schema version byte", flipped(63), false, false, "schema version"},
      {"a folder", "", true, false, "is a folder"},
      {"a link to a sound store", "", false, true, "symbolic link"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    hfs_test::ScopedTempDir dir;
    SettingsAt here(dir.path().string());
    xeb::ScopedService<xeb::Environment> installed(here);
    const fs::path store = dir.path() / "preferences.db";
    const fs::path target = dir.path() / "elsewhere.db";
    if (row.folder) {
      fs::create_directory(store);
      Spill(store / "inside", "x");
    } else if (row.link) {
#if defined(_WIN32)
      continue;  // no link can be made here
#else
      Spill(target, sound);
      fs::create_symlink(target, store);
#endif
    } else {
      Spill(store, row.bytes);
    }

    std::string why;
    EXPECT_EQ(XEBOpenPreferenceRepository(Unique().c_str(), why), nullptr);
    EXPECT_NE(why.find(store.string()), std::string::npos) << why;
    EXPECT_NE(why.find(row.reason), std::string::npos) << why;
    std::string finding;
    EXPECT_EQ(XEBCheckPreferenceStore(finding), E_FAIL);
    EXPECT_NE(finding.find(row.reason), std::string::npos) << finding;

    if (row.folder) {
      EXPECT_TRUE(fs::is_directory(store));
      EXPECT_EQ(Slurp(store / "inside"), "x");
    } else if (row.link) {
      EXPECT_TRUE(fs::is_symlink(store));
      EXPECT_EQ(Slurp(target), sound);
    } else {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store)));
      EXPECT_EQ(Slurp(store), row.bytes) << "the store was written";
    }
  }
}

#if !defined(_WIN32)

// Runs body in a child process and gives its exit status (or 128 + the
// signal that ended it). The parent holds no connection to the child's store
// while children run, as SQLite asks of a fork.
template <class Body>
pid_t Spawn(Body body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr int kCrashKeys = 6;
constexpr int kCrashStrings = 30;

std::string CrashText(int generation, int i) {
  return "generation " + std::to_string(generation) + " entry " + std::to_string(i);
}

// Child: opens the store afresh, checks that it holds one whole generation
// (or none yet) and sends that generation to the parent; then saves
// generation after generation, each a set of integer keys and a list of
// strings that all name it, telling the parent after each save.
int CheckThenSaveGenerations(const std::string& name, int report) {
  XEBSysPreferenceRepository* repository =
      XEBSysPreferenceRepository::GetPreferenceRepository(name.c_str());
  if (repository == nullptr) return 10;
  int generation = 0;
  if (repository->ReadPreference("generation", &generation, 1) == S_OK) {
    for (int k = 0; k < kCrashKeys; ++k) {
      int value = -1;
      if (repository->ReadPreference(("k" + std::to_string(k)).c_str(), &value, 1) != S_OK)
        return 11;
      if (value != generation) return 12;
    }
    std::vector<XEBUnicodeString> texts(kCrashStrings);
    std::vector<XEBUnicodeString*> pointers;
    for (XEBUnicodeString& text : texts) pointers.push_back(&text);
    if (repository->ReadPreference("list", pointers.data(), kCrashStrings) != S_OK) return 13;
    for (int i = 0; i < kCrashStrings; ++i) {
      if (CrashText(generation, i) != texts[static_cast<std::size_t>(i)].ConvertToChar()) return 14;
    }
  }
  if (write(report, &generation, sizeof generation) != sizeof generation) return 15;
  for (;;) {
    ++generation;
    for (int k = 0; k < kCrashKeys; ++k) {
      repository->WritePreference(("k" + std::to_string(k)).c_str(), &generation, 1);
    }
    std::vector<XEBUnicodeString> texts;
    for (int i = 0; i < kCrashStrings; ++i) texts.emplace_back(CrashText(generation, i).c_str());
    std::vector<const XEBUnicodeString*> pointers;
    for (const XEBUnicodeString& text : texts) pointers.push_back(&text);
    repository->WritePreference("list", pointers.data(), kCrashStrings);
    repository->WritePreference("generation", &generation, 1);
    if (repository->SaveRepository(nullptr) != S_OK) return 16;
    const char done = 1;
    if (write(report, &done, 1) != 1) return 17;
  }
}

// Each child first checks what its killed predecessor left, so every kill
// is followed by a fresh open of the store.
TEST_F(PreferenceStoreTest, ASaveKilledAtAnyMomentLeavesOneWholeGeneration) {
  const std::string name = Unique();
  std::mt19937 random(20261222);
  constexpr int kKills = 250;
  const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int kills = 0;
  int last = 0;
  for (; kills < kKills && std::chrono::steady_clock::now() < budget; ++kills) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = Spawn([&] {
      close(report[0]);
      return CheckThenSaveGenerations(name, report[1]);
    });
    close(report[1]);
    int generation = -1;
    char done = 0;
    const bool checked = read(report[0], &generation, sizeof generation) == sizeof generation;
    // Let it save once, then kill it somewhere in a later save.
    const bool saved = checked && read(report[0], &done, 1) == 1;
    if (saved) usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 2000)(random)));
    kill(child, SIGKILL);
    const int status = Reap(child);
    close(report[0]);
    ASSERT_TRUE(saved) << "after " << kills << " kills the child ended with " << status;
    EXPECT_EQ(status, 128 + SIGKILL);
    ASSERT_GE(generation, last) << "a saved generation was lost";
    last = generation + 1;
  }
  EXPECT_GE(kills, 50) << "too few kills to say anything";
  std::string finding;
  EXPECT_EQ(XEBCheckPreferenceStore(finding), S_OK) << finding;
}

TEST_F(PreferenceStoreTest, EightProcessesSavingTheirOwnKeysLoseNone) {
  const std::string name = Unique();
  constexpr int kProcesses = 8;
  constexpr int kSaves = 25;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(Spawn([&, p] {
      close(gate[1]);
      XEBSysPreferenceRepository* repository =
          XEBSysPreferenceRepository::GetPreferenceRepository(name.c_str());
      if (repository == nullptr) return 3;
      char go = 0;
      if (read(gate[0], &go, 1) != 0) return 4;  // every child starts when the gate closes
      for (int i = 0; i < kSaves; ++i) {
        const int values[] = {p, i};
        const std::string key = "p" + std::to_string(p) + "." + std::to_string(i);
        repository->WritePreference(key.c_str(), values, 2);
        if (repository->SaveRepository(nullptr) != S_OK) return 5;
      }
      return 0;
    }));
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t child : children) EXPECT_EQ(Reap(child), 0);

  XEBSysPreferenceRepository* repository = Open(name);  // no fork follows
  ASSERT_NE(repository, nullptr);
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kSaves; ++i) {
      int values[] = {-1, -1};
      const std::string key = "p" + std::to_string(p) + "." + std::to_string(i);
      EXPECT_EQ(repository->ReadPreference(key.c_str(), values, 2), S_OK) << key;
      EXPECT_EQ(values[0], p);
      EXPECT_EQ(values[1], i);
    }
  }
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

TEST_F(PreferenceStoreTest, TheSqliteToolReadsTheSavedKeys) {
  if (Shell("command -v sqlite3").empty()) GTEST_SKIP() << "no sqlite3 tool";
  const std::string name = Unique();
  XEBSysPreferenceRepository* repository = Open(name);
  ASSERT_NE(repository, nullptr);
  XEBUnicodeString a("/srv/a"), b("/srv/\xc3\xa9t\xc3\xa9"), folder("/x");
  const XEBUnicodeString* list[] = {&a, &b};
  const int count = 2;
  repository->WritePreference("ExchangeSpace", list, 2);
  repository->WritePreference("ExchangeSpaceCount", &count, 1);
  repository->WritePreference("ExportFolder", &folder);
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  const int unsaved = 99;
  repository->WritePreference("Unsaved", &unsaved, 1);

  const std::string out =
      Shell("sqlite3 -readonly -separator '|' '" + StorePath().string() +
            "' \"SELECT key, position, value FROM preference WHERE repository = '" + name +
            "' ORDER BY key, position\"");
  EXPECT_EQ(out,
            "ExchangeSpace|0|/srv/a\n"
            "ExchangeSpace|1|/srv/\xc3\xa9t\xc3\xa9\n"
            "ExchangeSpaceCount|0|2\n"
            "ExportFolder|0|/x\n");
}

#endif

}  // namespace
