#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"

namespace {

using files_test::Bytes;
using files_test::MakeFolder;
using files_test::Native;
using files_test::ScratchTest;
using files_test::WriteFile;

// An enumeration that delivers a script of names, counting its calls.
struct ScriptedFolder : xeb::FileSystemWrapper {
  explicit ScriptedFolder(std::vector<std::string> names)
      : FileSystemWrapper(xeb::Default<xeb::FileSystem>()), entries(std::move(names)) {}

  std::vector<std::string> entries;
  HRESULT open_result = S_OK;
  int fail_at_read = -1;  // the 0-based read that fails

  std::string opened_path;
  int opens = 0, reads = 0, closes = 0, reads_after_close = 0;
  std::size_t buffer_size = 0;
  std::size_t next = 0;

  HRESULT OpenDirectory(const char* path, XEBDirectory& dir) override {
    ++opens;
    opened_path = path;
    dir.impl = this;
    return open_result;
  }
  HRESULT ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) override {
    EXPECT_EQ(dir.impl, this);
    if (closes > 0) ++reads_after_close;
    buffer_size = size;
    if (reads++ == fail_at_read) return XEB_E_READ_FAULT;
    if (next == entries.size()) {
      end = 1;
      return S_OK;
    }
    const std::string& name = entries[next++];
    if (name.size() + 1 > size) return XEB_E_INSUFFICIENT_BUFFER;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return S_OK;
  }
  HRESULT CloseDirectory(XEBDirectory& dir) override {
    EXPECT_EQ(dir.impl, this);
    ++closes;
    return S_OK;
  }
};

std::vector<std::string> Listed(const XEBListValXEBUnicodeString& names) {
  std::vector<std::string> out;
  for (int i = 1; i <= names.Size(); ++i) out.push_back(Bytes(names[i]));
  return out;
}

XEBListValXEBUnicodeString Filter(const std::vector<const char*>& extensions) {
  XEBListValXEBUnicodeString list;
  for (const char* e : extensions) list.Append(XEBUnicodeString(e));
  return list;
}

const std::vector<std::string> kExampleFolder = {
    ".", "..", "report.txt", "summary.TXT", "model.prt.3", "notes", "archive.old"};

TEST(DirectoryListingSeamTest, OrderAndFiltersOfTheExampleFolder) {
  struct Case {
    std::vector<const char*> filter;
    std::vector<std::string> listed;
    HRESULT result;
  };
  const Case cases[] = {
      {{}, {"report.txt", "summary.TXT", "model.prt.3", "notes", "archive.old"}, S_OK},
      {{"txt"}, {"report.txt"}, S_OK},   // exact: TXT is not txt
      {{"prt"}, {"model.prt.3"}, S_OK},  // the version suffix is looked through
      {{"old"}, {"archive.old"}, S_OK},  // folders are listed like files
      {{""}, {"notes"}, S_OK},           // no extension
      {{".txt"}, {}, S_FALSE},
      {{"TXT", "old", "zip"}, {"summary.TXT", "archive.old"}, S_OK},
      {{"3"}, {}, S_FALSE},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* e : c.filter) trace += std::string("[") + e + "]";
    SCOPED_TRACE(trace);
    ScriptedFolder fake(kExampleFolder);
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    XEBListValXEBUnicodeString filter = Filter(c.filter);
    XEBListValXEBUnicodeString names;
    names.Append(XEBUnicodeString("left over"));
    EXPECT_EQ(HalvexFileServices::GetFileNames("/srv/folder", filter, names), c.result);
    EXPECT_EQ(Listed(names), c.listed);
    EXPECT_EQ(fake.opened_path, "/srv/folder");
    EXPECT_EQ(fake.closes, 1);
    EXPECT_EQ(fake.reads_after_close, 0);
    EXPECT_EQ(filter.Size(), static_cast<int>(c.filter.size()));
    // Every read is given a buffer that no name can overrun.
    EXPECT_GE(fake.buffer_size, std::size_t{272});
    EXPECT_GE(fake.buffer_size, XEB_DIR_NAME_BUFFER_SIZE);
  }
}

TEST(DirectoryListingSeamTest, EndsOfAListing) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    HRESULT open_result;
    int fail_at_read;
    std::vector<std::string> listed;
    HRESULT result;
    int closes;
  };
  const Case cases[] = {
      {"only . and ..", {".", ".."}, S_OK, -1, {}, S_FALSE, 1},
      {"empty enumeration", {}, S_OK, -1, {}, S_FALSE, 1},
      {"cannot be opened", {"a"}, XEB_E_PATH_NOT_FOUND, -1, {}, XEB_E_PATH_NOT_FOUND, 0},
      {"read fails in the middle", {".", "a", "b", "c"}, S_OK, 3, {"a", "b"}, S_OK, 1},
      {"first read fails", {"a"}, S_OK, 0, {}, S_FALSE, 1},
      {"positive opening code", {"a"}, 2, -1, {"a"}, 2, 1},
      {"names near . and ..",
       {"...", ".a", "..b", ".", "."},
       S_OK,
       -1,
       {"...", ".a", "..b"},
       S_OK,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFolder fake(c.entries);
    fake.open_result = c.open_result;
    fake.fail_at_read = c.fail_at_read;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    XEBListValXEBUnicodeString filter, names;
    names.Append(XEBUnicodeString("left over"));
    EXPECT_EQ(HalvexFileServices::GetFileNames("/srv/x", filter, names), c.result);
    EXPECT_EQ(Listed(names), c.listed);
    EXPECT_EQ(fake.closes, c.closes);
    if (c.closes == 0) {
      EXPECT_EQ(fake.reads, 0);
    }
    EXPECT_EQ(fake.reads_after_close, 0);
  }
}

class DirectoryListingTest : public ScratchTest {};

// Names that use the full 255 bytes or are written in CJK come back byte
// for byte and can be asked about again; so do names that are not UTF-8,
// hold a newline or a backslash, where a name is bytes (POSIX). On Windows a
// name is UTF-16 and comes back as UTF-8.
TEST_F(DirectoryListingTest, AwkwardNamesComeBackByteForByte) {
  const std::string folder = Native(root_ + "/names");
  ASSERT_TRUE(MakeFolder(folder));
  const std::vector<std::string> created = {
#if !defined(_WIN32)
    "\xff\xfe broken.bin",
    "caf\xe9.txt",  // Latin-1, not UTF-8
    "line\nbreak.txt",
    "back\\slash",
#else
    "caf\xc3\xa9.txt",
#endif
    std::string(251, 'n') + ".prt",
    std::string(255, 'z'),
    "\xe5\x9b\xbe\xe7\xba\xb8.prt.2",  // CJK
  };
  for (const std::string& name : created) {
    SCOPED_TRACE(name);
    WriteFile(folder + files_test::kSep + name, 1);
    ASSERT_TRUE(files_test::Exists(folder + files_test::kSep + name));
  }
  XEBListValXEBUnicodeString filter, names;
  EXPECT_EQ(HalvexFileServices::GetFileNames(folder.c_str(), filter, names), S_OK);
  std::vector<std::string> listed = Listed(names);
  std::vector<std::string> expected = created;
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  XEBUnicodeString dir(folder.c_str());
  for (int i = 1; i <= names.Size(); ++i) {
    SCOPED_TRACE(Bytes(names[i]));
    EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(dir, names[i]), 1);
    XEBUnicodeString full(dir);
    XEBMakePath(&full, &names[i]);
    EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(full), 1);
  }

  XEBListValXEBUnicodeString prt = Filter({"prt"});
  EXPECT_EQ(HalvexFileServices::GetFileNames(folder.c_str(), prt, names), S_OK);
  listed = Listed(names);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{std::string(251, 'n') + ".prt",
                                              "\xe5\x9b\xbe\xe7\xba\xb8.prt.2"}));
}

TEST_F(DirectoryListingTest, MissingFolderEmptiesTheList) {
  XEBListValXEBUnicodeString filter, names;
  names.Append(XEBUnicodeString("left over"));
  EXPECT_LT(HalvexFileServices::GetFileNames(Native(root_ + "/gone").c_str(), filter, names), 0);
  EXPECT_EQ(names.Size(), 0);
  EXPECT_EQ(HalvexFileServices::GetFileNames(temp_.c_str(), filter, names), S_FALSE);
}

// A list filled again keeps its storage: the folder's names land in the
// block the list had, and only they are there. A list that
// held far more than a listing leaves in it gives the large block back, on
// a listing and on a folder that cannot be opened alike.
TEST_F(DirectoryListingTest, AListFilledAgainKeepsItsStorageAndGivesBackWhatItNoLongerNeeds) {
  const std::string folder = Native(root_ + "/again");
  ASSERT_TRUE(MakeFolder(folder));
  for (const char* name : {"a.prt.1", "b.txt", "c"}) WriteFile(folder + files_test::kSep + name, 1);
  XEBListValXEBUnicodeString filter, names;
  names.Append(XEBUnicodeString("left over"));
  names.Reserve(1000);  // room a listing of three names would never make
  const XEBUnicodeString* block = names.begin();
  ASSERT_EQ(HalvexFileServices::GetFileNames(folder.c_str(), filter, names), S_OK);
  EXPECT_EQ(names.begin(), block);
  EXPECT_GE(names.Capacity(), 1000);
  std::vector<std::string> listed = Listed(names);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"a.prt.1", "b.txt", "c"}));

  constexpr int kLarge = 70000;  // 4.3 MB of texts: a mapped block
  for (const std::string& path : {folder, Native(root_ + "/gone")}) {
    SCOPED_TRACE(path);
    names.Reserve(kLarge);
    ASSERT_GE(names.Capacity(), kLarge);
    HalvexFileServices::GetFileNames(path.c_str(), filter, names);
    EXPECT_LT(names.Capacity(), kLarge / 2);
  }
  EXPECT_EQ(Listed(names), std::vector<std::string>());
}

// A NUL in the folder's text would end its narrow form early and list the
// folder in front of it: the listing refuses the text, lists nothing and
// never opens a folder.
TEST_F(DirectoryListingTest, AFolderTextWithANulListsNothing) {
  const std::string secret = Native(root_ + "/secret");
  ASSERT_TRUE(MakeFolder(secret));
  WriteFile(secret + files_test::kSep + "plan.txt", 1);
  const std::u16string units(XEBUnicodeString(secret.c_str()).Utf16());
  const std::u16string tails[] = {std::u16string(1, u'\0') + u"/../file", std::u16string(1, u'\0'),
                                  std::u16string(1, u'\0') + u"x"};
  for (const std::u16string& tail : tails) {
    SCOPED_TRACE(tail.size());
    ScriptedFolder counting({".", "..", "plan.txt"});
    XEBListValXEBUnicodeString filter, names;
    names.Append(XEBUnicodeString("left over"));
    {
      const xeb::ScopedService<xeb::FileSystem> installed(counting);
      EXPECT_EQ(HalvexFileServices::GetFileNames(XEBUnicodeString::FromUtf16(units + tail), filter,
                                                 names),
                E_INVALIDARG);
    }
    EXPECT_EQ(names.Size(), 0);
    EXPECT_EQ(counting.opens, 0) << counting.opened_path;
    // The real file system refuses it too.
    EXPECT_EQ(
        HalvexFileServices::GetFileNames(XEBUnicodeString::FromUtf16(units + tail), filter, names),
        E_INVALIDARG);
    EXPECT_EQ(names.Size(), 0);
  }
}

// Entries that nobody touches are listed exactly once while others come and go.
TEST_F(DirectoryListingTest, UntouchedEntriesAreListedOnceDuringChurn) {
  const std::string folder = Native(root_ + "/busy");
  ASSERT_TRUE(MakeFolder(folder));
  constexpr int kKept = 1500;
  for (int i = 0; i < kKept; ++i) {
    WriteFile(folder + files_test::kSep + "keep_" + std::to_string(i) + ".txt", 0);
  }

  std::atomic<bool> stop{false};
  std::thread churn([&] {
    for (unsigned n = 0; !stop.load(); ++n) {
      const std::string path =
          folder + files_test::kSep + "churn_" + std::to_string(n % 400) + ".tmp";
      if (n % 800 < 400) {
        WriteFile(path, 0);
      } else {
        std::error_code ignored;
        std::filesystem::remove(files_test::FsPath(path), ignored);
      }
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < deadline || rounds < 3) {
    SCOPED_TRACE(rounds);
    XEBListValXEBUnicodeString filter, names;
    ASSERT_EQ(HalvexFileServices::GetFileNames(folder.c_str(), filter, names), S_OK);
    std::map<std::string, int> seen;
    for (int i = 1; i <= names.Size(); ++i) ++seen[Bytes(names[i])];
    int kept = 0;
    for (const auto& [name, count] : seen) {
      if (name.rfind("keep_", 0) != 0) continue;
      ++kept;
      ASSERT_EQ(count, 1) << name;
    }
    ASSERT_EQ(kept, kKept);
    ++rounds;
  }
  stop = true;
  churn.join();
}

}  // namespace
