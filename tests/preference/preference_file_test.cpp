// The exchange preference services on the real store (a repository of its
// own per test, in a settings folder of its own) and on fakes that record or
// change what the repository answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "HalvexFileServices.h"
#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBPreferenceSeam.h"
#include "support/ScopedTempDir.h"
#include "support/SettingsAt.h"

namespace {

using hfs_test::SettingsAt;

// Gives out, for "PLMWgp", the real repository of another name (so each
// test starts from an empty repository), or the repository a test puts in
// its place, or none; counts the requests.
class RenamingStore : public xeb::PreferenceStoreWrapper {
 public:
  explicit RenamingStore(std::string name)
      : PreferenceStoreWrapper(xeb::Default<xeb::PreferenceStore>()), name_(std::move(name)) {}
  XEBSysPreferenceRepository* GetRepository(const char* name, std::string& why) override {
    ++requests;
    if (std::string(name) != "PLMWgp" || none) return nullptr;
    if (instead != nullptr) return instead;
    return target().GetRepository(name_.c_str(), why);
  }
  bool none = false;
  XEBSysPreferenceRepository* instead = nullptr;
  int requests = 0;

 private:
  std::string name_;
};

// Records each call on the repository it wraps, as "Write ExportFolder".
class RecordingRepository : public xeb::PreferenceRepositoryWrapper {
 public:
  using PreferenceRepositoryWrapper::PreferenceRepositoryWrapper;
  int ReadPreference(const char* key, int* values, int count) override {
    calls.push_back(std::string("Read ") + key);
    if (count_result) {
      *values = count_value;
      return *count_result;
    }
    return PreferenceRepositoryWrapper::ReadPreference(key, values, count);
  }
  int ReadPreference(const char* key, XEBUnicodeString** strings, int count) override {
    calls.push_back(std::string("Read ") + key);
    if (fail_string_reads) return E_FAIL;
    return PreferenceRepositoryWrapper::ReadPreference(key, strings, count);
  }
  int ReadPreference(const char* key, XEBUnicodeString* value) override {
    calls.push_back(std::string("Read ") + key);
    if (fail_string_reads) return E_FAIL;
    return PreferenceRepositoryWrapper::ReadPreference(key, value);
  }
  int WritePreference(const char* key, const int* values, int count) override {
    calls.push_back(std::string("Write ") + key + " " + std::to_string(*values));
    return fail_writes ? E_FAIL : PreferenceRepositoryWrapper::WritePreference(key, values, count);
  }
  int WritePreference(const char* key, const XEBUnicodeString* const* strings, int count) override {
    calls.push_back(std::string("Write ") + key + " x" + std::to_string(count));
    return fail_writes ? E_FAIL : PreferenceRepositoryWrapper::WritePreference(key, strings, count);
  }
  int WritePreference(const char* key, const XEBUnicodeString* value) override {
    calls.push_back(std::string("Write ") + key);
    return fail_writes ? E_FAIL : PreferenceRepositoryWrapper::WritePreference(key, value);
  }
  int CountPreference(const char* key) override {
    calls.push_back(std::string("Count ") + key);
    // A repository that fakes its count cannot count its strings either.
    if (count_result || cannot_count) return E_NOTIMPL;
    return PreferenceRepositoryWrapper::CountPreference(key);
  }
  HRESULT SaveRepository(const char* name) override {
    calls.push_back(name == nullptr ? "Save null" : std::string("Save ") + name);
    return fail_save ? E_FAIL : PreferenceRepositoryWrapper::SaveRepository(name);
  }

  std::vector<std::string> calls;
  const int* count_result = nullptr;  // answer the count read with this
  int count_value = 0;
  bool fail_string_reads = false;
  bool cannot_count = false;
  bool fail_writes = false;
  bool fail_save = false;
};

XEBListValXEBUnicodeString List(const std::vector<const char*>& entries) {
  XEBListValXEBUnicodeString list;
  for (const char* entry : entries) list.Append(XEBUnicodeString(entry));
  return list;
}

// What a read handed back, as narrow text; releases the array as its
// caller must.
struct ReadBack {
  HRESULT result = S_OK;
  std::vector<std::string> folders;
  int count = -1;
  std::string export_folder;
  bool array_given = false;
};

ReadBack Read(ExchangeModeType mode) {
  ReadBack back;
  XEBUnicodeString** folders = nullptr;
  XEBUnicodeString export_folder("untouched");
  back.result =
      HalvexPreferenceFileServices::ReadPreferenceFile(mode, folders, back.count, export_folder);
  back.export_folder = export_folder.ConvertToChar();
  back.array_given = folders != nullptr;
  if (folders != nullptr) {
    for (int i = 0; i < back.count; ++i) {
      back.folders.emplace_back(folders[i]->ConvertToChar());
      delete folders[i];
    }
    delete[] folders;
  }
  return back;
}

class PreferenceFileTest : public ::testing::Test {
 protected:
  PreferenceFileTest()
      : settings_(dir_.path().string()),
        env_(settings_),
        store_(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        installed_(store_) {}

  XEBSysPreferenceRepository& Real() {
    std::string why;
    XEBSysPreferenceRepository* repository = store_.GetRepository("PLMWgp", why);
    EXPECT_NE(repository, nullptr) << why;
    return *repository;
  }
  HRESULT Save(ExchangeModeType mode, const std::vector<const char*>& entries, const char* folder) {
    XEBListValXEBUnicodeString list = List(entries);
    XEBUnicodeString export_folder(folder);
    return HalvexPreferenceFileServices::SaveToPreferenceFile(mode, list, export_folder);
  }

  hfs_test::ScopedTempDir dir_;
  SettingsAt settings_;
  xeb::ScopedService<xeb::Environment> env_;
  RenamingStore store_;
  xeb::ScopedService<xeb::PreferenceStore> installed_;
};

TEST_F(PreferenceFileTest, ASavedListComesBackInOrderWithItsCountAndTheExportFolder) {
  ASSERT_EQ(Save(ExchangeSpaceMode, {"/srv/a", "/srv/\xc3\xa9t\xc3\xa9", "/srv/c"}, "/x"), S_OK);
  const ReadBack back = Read(ExchangeSpaceMode);
  EXPECT_EQ(back.result, S_OK);
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.folders, (std::vector<std::string>{"/srv/a", "/srv/\xc3\xa9t\xc3\xa9", "/srv/c"}));
  EXPECT_EQ(back.export_folder, "/x");
}

TEST_F(PreferenceFileTest, EachModeKeepsItsOwnListButTheExportFolderIsShared) {
  ASSERT_EQ(Save(ExchangeSpaceMode, {"e1", "e2"}, "/first"), S_OK);
  ASSERT_EQ(Save(TeamWorkSpaceMode, {"t1"}, "/second"), S_OK);
  const ReadBack exchange = Read(ExchangeSpaceMode);
  EXPECT_EQ(exchange.folders, (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(exchange.export_folder, "/second") << "the folder saved last by either mode";
  const ReadBack team = Read(TeamWorkSpaceMode);
  EXPECT_EQ(team.folders, (std::vector<std::string>{"t1"}));
  EXPECT_EQ(team.export_folder, "/second");
}

TEST_F(PreferenceFileTest, AShorterListLimitsWhatALaterReadGives) {
  ASSERT_EQ(Save(TeamWorkSpaceMode, {"1", "2", "3", "4", "5"}, "/x"), S_OK);
  ASSERT_EQ(Save(TeamWorkSpaceMode, {"a", "b"}, "/x"), S_OK);
  const ReadBack back = Read(TeamWorkSpaceMode);
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.folders, (std::vector<std::string>{"a", "b"}));
}

// Which calls each save makes, in order: the list before its count, the
// export folder for every mode, then the store.
TEST_F(PreferenceFileTest, SavesWriteTheListBeforeItsCountThenTheFolderThenStore) {
  struct Row {
    int mode;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {1,
       {"Write ExchangeSpace x2", "Write ExchangeSpaceCount 2", "Write ExportFolder", "Save null"}},
      {2,
       {"Write TeamWorkSpace x2", "Write TeamWorkSpaceCount 2", "Write ExportFolder", "Save null"}},
      {3, {"Write ExportFolder", "Save null"}},
      {0, {"Write ExportFolder", "Save null"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    RecordingRepository recorder(Real());
    store_.instead = &recorder;
    EXPECT_EQ(Save(static_cast<ExchangeModeType>(row.mode), {"p", "q"}, "/m"), S_OK);
    EXPECT_EQ(recorder.calls, row.calls);
    store_.instead = nullptr;
  }
  // Mode 3 stored the folder: a later read of a real mode sees it.
  ASSERT_EQ(Save(ExchangeSpaceMode, {"e"}, "/old"), S_OK);
  ASSERT_EQ(Save(static_cast<ExchangeModeType>(3), {"ignored"}, "/new"), S_OK);
  EXPECT_EQ(Read(ExchangeSpaceMode).export_folder, "/new");
  EXPECT_EQ(Read(ExchangeSpaceMode).folders, (std::vector<std::string>{"e"}));
}

TEST_F(PreferenceFileTest, AnEmptyListWritesNothingAndLooksUpNoRepository) {
  ASSERT_EQ(Save(ExchangeSpaceMode, {"kept"}, "/kept"), S_OK);
  const int before = store_.requests;
  EXPECT_EQ(Save(ExchangeSpaceMode, {}, "/changed"), E_FAIL);
  EXPECT_EQ(store_.requests, before);
  EXPECT_EQ(Read(ExchangeSpaceMode).export_folder, "/kept");
}

// A save whose writes or store fail still makes every call in its order,
// and reports the failure: the list was not kept.
TEST_F(PreferenceFileTest, AFailedWriteOrStoreIsReportedAfterEveryCallIsMade) {
  const struct {
    const char* what;
    bool fail_writes;
    bool fail_save;
  } rows[] = {{"writes fail", true, false}, {"the store fails", false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingRepository recorder(Real());
    recorder.fail_writes = row.fail_writes;
    recorder.fail_save = row.fail_save;
    store_.instead = &recorder;
    EXPECT_EQ(Save(ExchangeSpaceMode, {"a"}, "/x"), E_FAIL);
    EXPECT_EQ(recorder.calls.size(), 4U);
    store_.instead = nullptr;
  }
}

// Reads that fail early touch none of the out-parameters.
TEST_F(PreferenceFileTest, ReadsThatFailLeaveTheirOutParametersAlone) {
  XEBSysPreferenceRepository& real = Real();
  const int zero = 0;
  const int negative = -2;
  ASSERT_EQ(real.WritePreference("TeamWorkSpaceCount", &zero, 1), S_OK);
  ASSERT_EQ(real.WritePreference("ExchangeSpaceCount", &negative, 1), S_OK);
  XEBUnicodeString folder("/stored");
  ASSERT_EQ(real.WritePreference("ExportFolder", &folder), S_OK);
  ASSERT_EQ(real.SaveRepository(nullptr), S_OK);

  struct Row {
    const char* what;
    int mode;
    bool no_repository;
  };
  const std::vector<Row> rows = {
      {"mode 3", 3, false},
      {"mode 0", 0, false},
      {"stored count 0", TeamWorkSpaceMode, false},
      {"stored count negative", ExchangeSpaceMode, false},
      {"no repository", ExchangeSpaceMode, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    store_.none = row.no_repository;
    XEBUnicodeString* marker[1] = {nullptr};
    XEBUnicodeString** folders = marker;
    int count = 77;
    XEBUnicodeString export_folder("untouched");
    EXPECT_EQ(HalvexPreferenceFileServices::ReadPreferenceFile(
                  static_cast<ExchangeModeType>(row.mode), folders, count, export_folder),
              E_FAIL);
    EXPECT_EQ(folders, marker);
    EXPECT_EQ(count, 77);
    EXPECT_STREQ(export_folder.ConvertToChar(), "untouched");
  }
  store_.none = false;
}

TEST_F(PreferenceFileTest, NoCountStoredIsAFailure) {
  const ReadBack back = Read(ExchangeSpaceMode);
  EXPECT_EQ(back.result, E_FAIL);
  EXPECT_FALSE(back.array_given);
  EXPECT_EQ(back.count, -1);
  EXPECT_EQ(back.export_folder, "untouched");
}

TEST_F(PreferenceFileTest, NoRepositoryFailsASaveWithoutWriting) {
  store_.none = true;
  EXPECT_EQ(Save(ExchangeSpaceMode, {"a", "b"}, "/x"), E_FAIL);  // the copies are released (ASan)
  store_.none = false;
  EXPECT_EQ(Read(ExchangeSpaceMode).result, E_FAIL) << "nothing was written";
}

// Saves write a list with its count, so a larger count comes from damage:
// the store's is refused before anything is made of it. A repository that
// cannot count its strings is taken at its word, the rest left empty.
TEST_F(PreferenceFileTest, ACountLargerThanTheStringsStoredIsRefusedWhereTheStoreCanTell) {
  XEBSysPreferenceRepository& real = Real();
  XEBUnicodeString a("a"), b("b");
  const XEBUnicodeString* two[] = {&a, &b};
  for (const int count : {3, 2000000000}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(real.WritePreference("ExchangeSpace", two, 2), S_OK);
    ASSERT_EQ(real.WritePreference("ExchangeSpaceCount", &count, 1), S_OK);
    ASSERT_EQ(real.SaveRepository(nullptr), S_OK);
    const ReadBack refused = Read(ExchangeSpaceMode);
    EXPECT_EQ(refused.result, E_FAIL);
    EXPECT_FALSE(refused.array_given);
    EXPECT_EQ(refused.count, -1) << "untouched";
    EXPECT_EQ(refused.export_folder, "untouched");
  }

  const int three = 3;
  ASSERT_EQ(real.WritePreference("ExchangeSpaceCount", &three, 1), S_OK);
  ASSERT_EQ(real.SaveRepository(nullptr), S_OK);
  RecordingRepository uncounted(real);
  uncounted.cannot_count = true;
  store_.instead = &uncounted;
  const ReadBack back = Read(ExchangeSpaceMode);
  EXPECT_EQ(back.result, S_OK) << "the count read's result";
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.folders, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(back.export_folder, "untouched") << "no folder stored: the repository leaves it";
}

// The count read's success code reaches the caller as it came, and failed
// list and folder reads leave the new strings empty.
TEST_F(PreferenceFileTest, TheCountReadsResultIsPassedOnUnchanged) {
  RecordingRepository recorder(Real());
  const int seven = 7;
  recorder.count_result = &seven;
  recorder.count_value = 2;
  recorder.fail_string_reads = true;
  store_.instead = &recorder;
  const ReadBack back = Read(TeamWorkSpaceMode);
  EXPECT_EQ(back.result, 7);
  EXPECT_EQ(back.folders, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(back.export_folder, "untouched");
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"Read TeamWorkSpaceCount", "Count TeamWorkSpace",
                                      "Read TeamWorkSpace", "Read ExportFolder"}));
}

#if !defined(_WIN32)
// While another process saves in a loop, every read gives one save whole:
// its count, its entries and its export folder. Save g has g % 4 + 1
// entries "g/k" and the export folder "g".
TEST_F(PreferenceFileTest, AReaderSeesOneSaveWhileAnotherProcessSaves) {
  // The child opens the repository of its own; the parent's is opened only
  // after the fork, so no connection is shared.
  const pid_t saver = fork();
  if (saver == 0) {
    for (int g = 1; g <= 300; ++g) {
      std::vector<std::string> entries;
      for (int k = 0; k <= g % 4; ++k)
        entries.push_back(std::to_string(g) + "/" + std::to_string(k));
      std::vector<const char*> pointers;
      for (const std::string& entry : entries) pointers.push_back(entry.c_str());
      if (FAILED(Save(ExchangeSpaceMode, pointers, std::to_string(g).c_str()))) _exit(1);
    }
    _exit(0);
  }
  ASSERT_GT(saver, 0);
  int reads = 0, mixed = 0, status = 0;
  std::string first_mix;
  while (waitpid(saver, &status, WNOHANG) == 0) {
    const ReadBack back = Read(ExchangeSpaceMode);
    if (FAILED(back.result)) continue;  // before the first save
    ++reads;
    const int g = std::atoi(back.export_folder.c_str());
    bool whole = back.count == g % 4 + 1 && static_cast<int>(back.folders.size()) == back.count;
    for (int k = 0; whole && k < back.count; ++k) {
      whole =
          back.folders[static_cast<std::size_t>(k)] == std::to_string(g) + "/" + std::to_string(k);
    }
    if (!whole && mixed++ == 0) {
      first_mix = "export " + back.export_folder + ", count " + std::to_string(back.count) +
                  ", first entry " + (back.folders.empty() ? "-" : back.folders[0]);
    }
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads; the first: " << first_mix;
}
#endif

}  // namespace
