// The POSIX file system of the platform, on real files in a folder per test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002L);
constexpr HRESULT kPathNotFound = static_cast<HRESULT>(0x80070003L);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005L);
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007AL);
constexpr HRESULT kAlreadyExists = static_cast<HRESULT>(0x800700B7L);

void WriteFile(const std::string& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

using hfs_test::ScopedEnv;

// Every test gets a fresh folder, and leaves nothing of it behind.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()) << "no test folder: " << std::strerror(errno); }
  void TearDown() override { EXPECT_TRUE(dir_.Remove()) << dir_.path(); }

  std::string Path(const std::string& name) const { return dir_.Child(name); }
  XEBUnicodeString UPath(const std::string& name) const {
    return XEBUnicodeString(Path(name).c_str());
  }

  hfs_test::ScopedTempDir dir_;
};

// ---------------------------------------------------------------------------
// Status

TEST_F(FileSystemTest, StatTellsFilesFoldersLinksAndMissingPathsApart) {
  WriteFile(Path("file"), "12345");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("file"), Path("link"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_symlink(Path("loop-b"), Path("loop-a"));
  fs::create_symlink(Path("loop-a"), Path("loop-b"));
  struct Case {
    std::string name;
    int flags;
    HRESULT expected;
    mode_t type;  // S_IFMT part, when the status succeeds
  };
  const Case cases[] = {
      {"file", 1, S_OK, S_IFREG},
      {"folder", 1, S_OK, S_IFDIR},
      {"link", 1, S_OK, S_IFREG},  // 1 follows the final link
      {"link", 0, S_OK, S_IFLNK},
      {"dangling", 1, kFileNotFound, 0},
      {"dangling", 0, S_OK, S_IFLNK},
      {"missing", 1, kFileNotFound, 0},
      {"file/below", 1, kPathNotFound, 0},                  // a file on the way
      {"loop-a", 1, static_cast<HRESULT>(0x80070781L), 0},  // ELOOP: ERROR_CANT_RESOLVE_FILENAME
      {std::string(300, 'n'), 1, static_cast<HRESULT>(0x800700CEL), 0},  // ENAMETOOLONG
      {"file", 2, E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " flags " + std::to_string(c.flags));
    XEBUnicodeString path = UPath(c.name);
    struct stat record {};
    record.st_size = -7;
    EXPECT_EQ(XEBFileStat(&path, &record, c.flags), c.expected);
    XEBStat64 record64{};
    EXPECT_EQ(XEBFileStat64(&path, &record64, c.flags), c.expected);
    if (c.expected != S_OK) {
      EXPECT_EQ(record.st_size, -7) << "record changed on failure";
      continue;
    }
    EXPECT_EQ(record.st_mode & S_IFMT, c.type);
    EXPECT_EQ(record64.st_mode & S_IFMT, c.type);
    // The single bit the services test; note that a link's type has it too.
    EXPECT_EQ((record.st_mode & 0x8000) != 0, c.type == S_IFREG || c.type == S_IFLNK);
    if (c.type == S_IFREG) {
      EXPECT_EQ(record64.st_size, 5);
    }
  }
  XEBUnicodeString path = UPath("file");
  struct stat record {};
  EXPECT_EQ(XEBFileStat(nullptr, &record, 1), E_INVALIDARG);
  EXPECT_EQ(XEBFileStat(&path, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(XEBFileStat64(nullptr, &record, 1), E_INVALIDARG);
  EXPECT_EQ(XEBFileStat64(&path, nullptr, 1), E_INVALIDARG);
}

TEST_F(FileSystemTest, StatReportsSizesBeyondFourGibibytes) {
  // A sparse file: the size is recorded, no block is written.
  const std::int64_t size = std::int64_t{5} << 30;
  const int fd = open(Path("big").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  close(fd);
  XEBUnicodeString path = UPath("big");
  XEBStat64 record64{};
  ASSERT_EQ(XEBFileStat64(&path, &record64, 1), S_OK);
  EXPECT_EQ(record64.st_size, size);
  struct stat record {};
  ASSERT_EQ(XEBFileStat(&path, &record, 1), S_OK);  // the short record holds it too on Linux
  EXPECT_EQ(record.st_size, size);
}

// statx of path: the birth time when the file system records one.
std::optional<struct statx_timestamp> BirthTime(const std::string& path) {
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
  if ((sx.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return sx.stx_btime;
}

TEST_F(FileSystemTest, CreationTimeIsTheBirthTimeNotTheChangeTime) {
  WriteFile(Path("born"));
  const auto birth = BirthTime(Path("born"));
  if (!birth) GTEST_SKIP() << "this file system records no birth time";
  // Change the inode after its birth: st_ctime must not move with it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(chmod(Path("born").c_str(), 0640), 0);
  const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001-09-09
  ASSERT_EQ(utimensat(AT_FDCWD, Path("born").c_str(), old_times, 0), 0);

  XEBUnicodeString path = UPath("born");
  XEBStat64 record{};
  ASSERT_EQ(XEBFileStat64(&path, &record, 1), S_OK);
  EXPECT_EQ(record.st_ctim.tv_sec, birth->tv_sec);
  EXPECT_EQ(record.st_ctim.tv_nsec, static_cast<long>(birth->tv_nsec));
  EXPECT_EQ(record.st_mtim.tv_sec, 1000000000);
  struct stat plain {};
  ASSERT_EQ(stat(Path("born").c_str(), &plain), 0);
  EXPECT_NE(record.st_ctim.tv_nsec + record.st_ctim.tv_sec * 1000000000L,
            plain.st_ctim.tv_nsec + plain.st_ctim.tv_sec * 1000000000L);
}

TEST(FileStatusTest, CreationTimeFallsBackToTheModificationTime) {
  // procfs records no birth time.
  const char* const kNoBirth = "/proc/version";
  if (BirthTime(kNoBirth)) GTEST_SKIP() << kNoBirth << " has a birth time here";
  struct stat plain {};
  ASSERT_EQ(stat(kNoBirth, &plain), 0);
  XEBUnicodeString path(kNoBirth);
  XEBStat64 record{};
  ASSERT_EQ(XEBFileStat64(&path, &record, 1), S_OK);
  EXPECT_EQ(record.st_ctime, plain.st_mtime);
}

TEST_F(FileSystemTest, GetFileInfoAnswersWhetherAnythingIsThere) {
  WriteFile(Path("file"));
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  const struct {
    const char* name;
    XEBLibStatus expected;
  } cases[] = {{"file", 0}, {"folder", 0}, {"dangling", 0}, {"missing", -1}, {"file/x", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat record {};
    EXPECT_EQ(XEBGetFileInfo(UPath(c.name), &record), c.expected);
  }
  EXPECT_EQ(XEBGetFileInfo(UPath("file"), nullptr), -1);
}

// ---------------------------------------------------------------------------
// Access

TEST_F(FileSystemTest, AccessOfTheOwner) {
  WriteFile(Path("file"));
  const struct {
    const char* name;
    int mode;
    int flags;
    HRESULT expected;
  } cases[] = {
      {"file", XEB_ACCESS_READ, 0, S_OK},
      {"file", XEB_ACCESS_WRITE, 0, S_OK},
      {"missing", XEB_ACCESS_READ, 0, kFileNotFound},
      {"file", XEB_ACCESS_READ, 1, E_INVALIDARG},
      {"file", 1, 0, E_INVALIDARG},  // execute is not a mode of the query
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    const XEBUnicodeString path = UPath(c.name);
    EXPECT_EQ(_XEBFileAccess(path, c.mode, c.flags), c.expected);
    EXPECT_EQ(XEBFileAccess(&path, c.mode, c.flags), c.expected);
  }
  EXPECT_EQ(XEBFileAccess(nullptr, XEB_ACCESS_READ, 0), XEBConvertError(6, 7));
}

TEST(ConvertErrorTest, PacksKindAndDetailIntoAFailureCode) {
  EXPECT_EQ(XEBConvertError(6, 7), static_cast<HRESULT>(0x80060007L));
  EXPECT_TRUE(FAILED(XEBConvertError(0, 0)));
  EXPECT_EQ(XEBConvertError(0x7FF, 0xFFFF), static_cast<HRESULT>(0x87FFFFFFL));
  EXPECT_EQ(XEBConvertError(0x801, 0x10002), static_cast<HRESULT>(0x80010002L));  // masked
}

// Runs check as the unprivileged user nobody in a child process; the child's
// exit code is the number of the first check that failed (0: all passed).
int RunAsNobody(int (*check)(const std::string&), const std::string& arg) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(check(arg));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Exit code of a child that cannot even reach the test folder (a TMPDIR
// below a private folder, say).
constexpr int kFolderUnreachable = 50;

int CheckOthersMayReadOnly(const std::string& folder) {
  if (access(folder.c_str(), X_OK) != 0) return kFolderUnreachable;
  const XEBUnicodeString readable((folder + "/read-only").c_str());
  const XEBUnicodeString hidden((folder + "/owner-only").c_str());
  if (_XEBFileAccess(readable, XEB_ACCESS_READ, 0) != S_OK) return 1;
  if (_XEBFileAccess(readable, XEB_ACCESS_WRITE, 0) != kAccessDenied) return 2;
  if (_XEBFileAccess(hidden, XEB_ACCESS_READ, 0) != kAccessDenied) return 3;
  if (_XEBFileAccess(hidden, XEB_ACCESS_WRITE, 0) != kAccessDenied) return 4;
  return 0;
}

TEST_F(FileSystemTest, AccessIsRefusedByTheFileMode) {
  WriteFile(Path("read-only"));
  WriteFile(Path("owner-only"));
  ASSERT_EQ(chmod(Path("read-only").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Path("owner-only").c_str(), 0600), 0);
  if (geteuid() == 0) {
    // Root may write everything: ask as nobody, who may enter the folder.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    const int failed = RunAsNobody(CheckOthersMayReadOnly, dir_.path().string());
    if (failed == kFolderUnreachable) GTEST_SKIP() << "nobody cannot reach " << dir_.path();
    EXPECT_EQ(failed, 0);
  } else {
    EXPECT_EQ(_XEBFileAccess(UPath("read-only"), XEB_ACCESS_WRITE, 0), kAccessDenied);
    EXPECT_EQ(_XEBFileAccess(UPath("read-only"), XEB_ACCESS_READ, 0), S_OK);
  }
}

// ---------------------------------------------------------------------------
// Folders

TEST_F(FileSystemTest, CreateDirectoryMakesOneFolderWithTheAskedMode) {
  const mode_t old_mask = umask(022);
  EXPECT_EQ(_XEBCreateDirectory(UPath("shared")), S_OK);
  EXPECT_EQ(_XEBCreateDirectory(UPath("private"), 1), S_OK);
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat(Path("shared").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(stat(Path("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  EXPECT_EQ(_XEBCreateDirectory(UPath("shared")), kAlreadyExists);
  WriteFile(Path("file"));
  EXPECT_EQ(_XEBCreateDirectory(UPath("file")), kAlreadyExists);
  EXPECT_EQ(_XEBCreateDirectory(UPath("missing/child")), kFileNotFound);
  EXPECT_FALSE(Exists(Path("missing")));
}

// A tree with files, sub-folders and names that are not UTF-8.
void MakeTree(const std::string& root) {
  fs::create_directories(root + "/a/b/c");
  fs::create_directories(root + "/empty");
  WriteFile(root + "/top.txt");
  WriteFile(root + "/a/b/c/deep.txt");
  WriteFile(root + "/a/\xFF\xFE-bytes");
  ASSERT_EQ(chmod((root + "/a/b/c/deep.txt").c_str(), 0400), 0);
}

TEST_F(FileSystemTest, RemoveDirectoryRemovesAWholeTree) {
  for (const std::string root : {"tree", "trailing", "\xE9t\xE9-latin1"}) {
    SCOPED_TRACE(root);
    MakeTree(Path(root));
    XEBUnicodeString path = UPath(root == "trailing" ? root + "/" : root);
    EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
    EXPECT_FALSE(Exists(Path(root)));
  }
}

TEST_F(FileSystemTest, RemoveDirectoryOfADeepChain) {
  std::string deep = Path("deep");
  for (int i = 0; i < 300; ++i) deep += "/d";
  fs::create_directories(deep);
  WriteFile(deep + "/leaf");
  XEBUnicodeString path = UPath("deep");
  EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
  EXPECT_FALSE(Exists(Path("deep")));
}

TEST_F(FileSystemTest, RemoveDirectoryRemovesLinksAndKeepsTheirTargets) {
  fs::create_directories(Path("outside/sub"));
  WriteFile(Path("outside/canary"));
  WriteFile(Path("outside/sub/canary"));
  fs::create_directories(Path("tree/inner"));
  fs::create_directory_symlink(Path("outside"), Path("tree/to-folder"));
  fs::create_directory_symlink(Path("outside/sub"), Path("tree/inner/to-sub"));
  fs::create_symlink(Path("outside/canary"), Path("tree/to-file"));
  fs::create_symlink("../../outside", Path("tree/inner/relative"));
  XEBUnicodeString path = UPath("tree");
  EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
  EXPECT_FALSE(Exists(Path("tree")));
  EXPECT_TRUE(Exists(Path("outside/canary")));
  EXPECT_TRUE(Exists(Path("outside/sub/canary")));
}

TEST_F(FileSystemTest, RemoveDirectoryDoesNotWaitOnAFifo) {
  fs::create_directories(Path("tree/sub"));
  ASSERT_EQ(mkfifo(Path("tree/sub/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("tree/fifo").c_str(), 0600), 0);
  alarm(20);  // a removal that opened the FIFO would block forever
  XEBUnicodeString path = UPath("tree");
  EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
  alarm(0);
  EXPECT_FALSE(Exists(Path("tree")));
}

TEST_F(FileSystemTest, RemoveDirectoryRefusesWhatIsNotAFolderOfItsOwn) {
  fs::create_directories(Path("target/sub"));
  WriteFile(Path("target/canary"));
  fs::create_directory_symlink(Path("target"), Path("link"));
  WriteFile(Path("file"));
  struct Case {
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {Path("link"), kAccessDenied},  // the link is refused, not followed
      {Path("link/"), kAccessDenied},
      {Path("file"), kPathNotFound},
      {Path("missing"), kFileNotFound},
      {Path("target/sub/.."), E_INVALIDARG},  // would be target itself
      {Path("target/."), E_INVALIDARG},
      {"", E_INVALIDARG},
      {"/", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    XEBUnicodeString path(c.path.c_str());
    EXPECT_EQ(XEBRemoveDirectoryR(&path), c.expected);
    EXPECT_TRUE(Exists(Path("target/canary")));
    EXPECT_TRUE(Exists(Path("target/sub")));
  }
  EXPECT_TRUE(Exists(Path("link")));
  EXPECT_TRUE(Exists(Path("file")));
  EXPECT_EQ(XEBRemoveDirectoryR(nullptr), E_INVALIDARG);
}

TEST_F(FileSystemTest, RemoveBeneathRemovesTheLastComponent) {
  MakeTree(Path("a/b"));
  WriteFile(Path("a/keep"));
  EXPECT_EQ(XEBRemoveDirectoryBeneath(XEBUnicodeString(dir_.path().c_str()), "a/b"), S_OK);
  EXPECT_FALSE(Exists(Path("a/b")));
  EXPECT_TRUE(Exists(Path("a/keep")));

  // A backslash is part of a name here, not a separator.
  MakeTree(Path("a/b"));
  fs::create_directory(Path("a\\b"));
  EXPECT_EQ(XEBRemoveDirectoryBeneath(XEBUnicodeString(dir_.path().c_str()), "a\\b"), S_OK);
  EXPECT_FALSE(Exists(Path("a\\b")));
  EXPECT_TRUE(Exists(Path("a/b")));
  fs::create_directory(Path("single"));
  EXPECT_EQ(XEBRemoveDirectoryBeneath(XEBUnicodeString(dir_.path().c_str()), "single"), S_OK);
  EXPECT_FALSE(Exists(Path("single")));
  EXPECT_EQ(XEBRemoveDirectoryBeneath(XEBUnicodeString(dir_.path().c_str()), "a/missing"),
            kFileNotFound);
  EXPECT_EQ(XEBRemoveDirectoryBeneath(UPath("missing"), "a"), kFileNotFound);
}

TEST_F(FileSystemTest, RemoveBeneathNeverLeavesTheBase) {
  // base/hop is a link out of base, planted where a folder was expected;
  // base/last is a link as the last component.
  fs::create_directories(Path("outside/b"));
  WriteFile(Path("outside/b/canary"));
  fs::create_directories(Path("base/real"));
  fs::create_directory_symlink(Path("outside"), Path("base/hop"));
  fs::create_directory_symlink(Path("outside/b"), Path("base/real/last"));
  const XEBUnicodeString base = UPath("base");
  EXPECT_EQ(XEBRemoveDirectoryBeneath(base, "hop/b"), kAccessDenied);
  EXPECT_EQ(XEBRemoveDirectoryBeneath(base, "real/last"), kAccessDenied);
  EXPECT_EQ(XEBRemoveDirectoryBeneath(base, "hop"), kAccessDenied);
  EXPECT_TRUE(Exists(Path("outside/b/canary")));
  EXPECT_TRUE(Exists(Path("base/hop")));
  EXPECT_TRUE(Exists(Path("base/real/last")));
}

TEST_F(FileSystemTest, RemoveBeneathRefusesBadComponents) {
  fs::create_directories(Path("base/a/b"));
  WriteFile(Path("base/a/b/canary"));
  WriteFile(Path("canary"));
  const XEBUnicodeString base = UPath("base/a");
  for (const char* relative : {"", ".", "..", "b/..", "../a", "b/.", "b//x", "/b", "b/"}) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(XEBRemoveDirectoryBeneath(base, relative), E_INVALIDARG);
  }
  EXPECT_TRUE(Exists(Path("base/a/b/canary")));
  EXPECT_TRUE(Exists(Path("canary")));
}

TEST(TempDirectoryTest, FollowsTmpdir) {
  const struct {
    const char* tmpdir;
    const char* expected;
  } cases[] = {{"/var/tmp/elsewhere", "/var/tmp/elsewhere"}, {"", "/tmp"}, {nullptr, "/tmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir != nullptr ? c.tmpdir : "(unset)");
    const ScopedEnv env("TMPDIR", c.tmpdir);
    XEBUnicodeString* temp = nullptr;
    ASSERT_EQ(XEBGetTempDirectory(&temp), S_OK);
    ASSERT_NE(temp, nullptr);
    EXPECT_STREQ(temp->ConvertToChar(), c.expected);
    delete temp;
  }
  EXPECT_EQ(XEBGetTempDirectory(nullptr), E_INVALIDARG);
}

// A file system whose temporary-directory query answers as told.
struct TempAnswer : xeb::FileSystemWrapper {
  using FileSystemWrapper::FileSystemWrapper;
  HRESULT answer = S_OK;
  bool with_string = true;
  HRESULT GetTempDirectory(XEBUnicodeString*& temp) override {
    if (with_string) temp = new XEBUnicodeString("/fake/tmp");
    return answer;
  }
};

TEST(TempDirectoryTest, HandsBackOnlyWhatASuccessGave) {
  TempAnswer fake(xeb::Default<xeb::FileSystem>());
  const xeb::ScopedService<xeb::FileSystem> guard(fake);
  XEBUnicodeString sentinel("untouched");
  XEBUnicodeString* temp = &sentinel;

  fake.answer = E_FAIL;  // a failure that made a string anyway: it is released
  EXPECT_EQ(XEBGetTempDirectory(&temp), E_FAIL);
  EXPECT_EQ(temp, &sentinel);

  fake.answer = S_FALSE;  // a positive success comes through as it is
  fake.with_string = false;
  temp = nullptr;
  EXPECT_EQ(XEBGetTempDirectory(&temp), S_FALSE);
  EXPECT_EQ(temp, nullptr);
}

// ---------------------------------------------------------------------------
// Enumeration

// The names the enumeration of folder delivers, and how many reads failed
// for want of room, reading with a buffer of size bytes.
struct Listing {
  HRESULT opened = E_FAIL;
  std::vector<std::string> names;
  int too_long = 0;
  bool guard_intact = true;
};

Listing List(const std::string& folder, std::size_t size) {
  constexpr std::size_t kGuard = 32;
  Listing listing;
  XEBDirectory dir;
  listing.opened = XEBOpenDirectory(folder.c_str(), &dir);
  if (FAILED(listing.opened)) return listing;
  std::vector<char> buffer(size + kGuard, '\x5A');
  for (;;) {
    int end = 0;
    const HRESULT hr = XEBReadDirectory(&dir, buffer.data(), size, &end);
    for (std::size_t i = size; i < buffer.size(); ++i) {
      if (buffer[i] != '\x5A') listing.guard_intact = false;
    }
    if (hr == kInsufficientBuffer) {
      ++listing.too_long;
      EXPECT_EQ(end, 0);
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    if (FAILED(hr) || end != 0) break;
    listing.names.emplace_back(buffer.data());
  }
  EXPECT_EQ(XEBCloseDirectory(&dir), S_OK);
  EXPECT_EQ(dir.impl, nullptr);
  return listing;
}

TEST_F(FileSystemTest, EnumerationDeliversEveryNameByteForByte) {
  const std::string longest(255, 'n');
  const std::set<std::string> created = {"plain.txt", "\xFF\xFE-not-utf8", "\xC3\xA9t\xC3\xA9",
                                         "back\\slash", longest};
  for (const std::string& name : created) WriteFile(Path(name));
  fs::create_directory(Path("sub.dir"));

  const Listing listing = List(dir_.path().string(), XEB_DIR_NAME_BUFFER_SIZE);
  ASSERT_EQ(listing.opened, S_OK);
  EXPECT_EQ(listing.too_long, 0);
  EXPECT_TRUE(listing.guard_intact);
  std::multiset<std::string> expected(created.begin(), created.end());
  expected.insert({".", "..", "sub.dir"});
  EXPECT_EQ(std::multiset<std::string>(listing.names.begin(), listing.names.end()), expected);

  // Each name comes back through the text type to the same file.
  for (const std::string& name : listing.names) {
    SCOPED_TRACE(name);
    XEBUnicodeString path = UPath(XEBUnicodeString(name.c_str()).ConvertToChar());
    struct stat record {};
    EXPECT_EQ(XEBFileStat(&path, &record, 1), S_OK);
  }
}

TEST_F(FileSystemTest, EnumerationNeverWritesPastTheBuffer) {
  for (const char* name : {"a", "bcdefg", "seven77", "eight888", "a-much-longer-name"}) {
    WriteFile(Path(name));
  }
  const Listing listing = List(dir_.path().string(), 8);  // room for 7 bytes and the NUL
  ASSERT_EQ(listing.opened, S_OK);
  EXPECT_TRUE(listing.guard_intact);
  EXPECT_EQ(listing.too_long, 2);  // eight888 and the long one are skipped
  EXPECT_EQ(std::set<std::string>(listing.names.begin(), listing.names.end()),
            (std::set<std::string>{".", "..", "a", "bcdefg", "seven77"}));

  const Listing none = List(dir_.path().string(), 0);
  EXPECT_TRUE(none.guard_intact);
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(none.too_long, 7);
}

TEST_F(FileSystemTest, EnumerationOfALargeFolderAndItsEnd) {
  constexpr int kCount = 5000;  // several kernel reads' worth
  for (int i = 0; i < kCount; ++i) WriteFile(Path("entry-" + std::to_string(i)));
  const Listing listing = List(dir_.path().string(), XEB_DIR_NAME_BUFFER_SIZE);
  EXPECT_EQ(listing.names.size(), static_cast<std::size_t>(kCount + 2));
  EXPECT_EQ(std::set<std::string>(listing.names.begin(), listing.names.end()).size(),
            listing.names.size());

  // After the end, the end is reported again and no name is written.
  XEBDirectory dir;
  ASSERT_EQ(XEBOpenDirectory(Path("entry-0").c_str(), &dir), kPathNotFound);
  fs::create_directory(Path("empty"));
  ASSERT_EQ(XEBOpenDirectory(Path("empty").c_str(), &dir), S_OK);
  char buffer[XEB_DIR_NAME_BUFFER_SIZE];
  int end = 0;
  int reads = 0;
  while (end == 0 && reads < 10) {
    ASSERT_EQ(XEBReadDirectory(&dir, buffer, sizeof buffer, &end), S_OK);
    ++reads;
  }
  EXPECT_EQ(reads, 3);  // ".", ".." and the end
  std::memcpy(buffer, "kept", 5);
  end = 0;
  EXPECT_EQ(XEBReadDirectory(&dir, buffer, sizeof buffer, &end), S_OK);
  EXPECT_EQ(end, 1);
  EXPECT_STREQ(buffer, "kept");
  EXPECT_EQ(XEBCloseDirectory(&dir), S_OK);
  EXPECT_EQ(XEBCloseDirectory(&dir), E_INVALIDARG);  // nothing open any more
}

TEST(EnumerationTest, ArgumentsAndFolderErrors) {
  XEBDirectory dir;
  EXPECT_EQ(XEBOpenDirectory("/no/such/folder", &dir), kFileNotFound);
  EXPECT_EQ(dir.impl, nullptr);
  EXPECT_EQ(XEBOpenDirectory(nullptr, &dir), E_INVALIDARG);
  EXPECT_EQ(XEBOpenDirectory("/", nullptr), E_INVALIDARG);
  char buffer[8];
  int end = 0;
  EXPECT_EQ(XEBReadDirectory(&dir, buffer, sizeof buffer, &end), E_INVALIDARG);  // not open
  ASSERT_EQ(XEBOpenDirectory("/", &dir), S_OK);
  EXPECT_EQ(XEBReadDirectory(nullptr, buffer, sizeof buffer, &end), E_INVALIDARG);
  EXPECT_EQ(XEBReadDirectory(&dir, nullptr, sizeof buffer, &end), E_INVALIDARG);
  EXPECT_EQ(XEBReadDirectory(&dir, buffer, sizeof buffer, nullptr), E_INVALIDARG);
  EXPECT_EQ(XEBCloseDirectory(&dir), S_OK);
  EXPECT_EQ(XEBCloseDirectory(nullptr), E_INVALIDARG);
}

// ---------------------------------------------------------------------------
// Environment

TEST(EnvironmentTest, GetEnvGivesTheValueOrNull) {
  {
    const ScopedEnv env("XEB_TEST_VARIABLE", "value \xC3\xA9");
    ASSERT_NE(XEBGetEnv("XEB_TEST_VARIABLE"), nullptr);
    EXPECT_STREQ(XEBGetEnv("XEB_TEST_VARIABLE"), "value \xC3\xA9");
  }
  EXPECT_EQ(XEBGetEnv("XEB_TEST_VARIABLE"), nullptr);
  EXPECT_EQ(XEBGetEnv(nullptr), nullptr);
}

}  // namespace
