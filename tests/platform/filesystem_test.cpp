// The platform's file system on real files, in a folder per test. One table
// per behaviour: rows that hold everywhere, then the rows of one operating
// system under one #if. What only one system has (birth times and FIFOs on
// Linux; junctions, the short record's 2 GiB limit and drive-relative paths
// on Windows) closes the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/RealFiles.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"
#include "support/Wine.h"

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "support/ChildProcess.h"
#endif

namespace {

namespace fs = std::filesystem;
using hfs_test::Bytes;
using hfs_test::Exists;
using hfs_test::FsPath;
using hfs_test::Narrow;
using hfs_test::WriteFile;

// S_IFLNK, which the Windows runtime does not name.
constexpr unsigned kLinkType = 0xA000;

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(FsPath(path), ec);
}

// Every test gets a fresh folder, and leaves nothing of it behind.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()) << "no test folder: " << std::strerror(errno); }
  void TearDown() override {
#if defined(_WIN32)
    // Windows refuses to delete what is read-only.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_.path(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
    EXPECT_TRUE(dir_.Remove()) << dir_.path();
  }

  // relative ('/' between its parts) inside the test folder, with native
  // separators.
  std::string Path(const std::string& relative) const {
    return Narrow((dir_.path() / FsPath(relative)).make_preferred());
  }
  XEBUnicodeString UPath(const std::string& relative) const {
    return XEBUnicodeString(Path(relative).c_str());
  }
  std::string Root() const { return Narrow(dir_.path()); }
  void MakeFolders(const std::string& relative) const {
    fs::create_directories(FsPath(Path(relative)));
  }

  hfs_test::ScopedTempDir dir_;
};

// ---------------------------------------------------------------------------
// Status

TEST_F(FileSystemTest, StatTellsFilesFoldersAndMissingPathsApart) {
  WriteFile(Path("file"), 5);
  MakeFolders("folder");
  struct Case {
    std::string path;
    int flags;
    HRESULT expected;
    unsigned type;  // S_IFMT part, when the status succeeds
  };
  std::vector<Case> cases = {
      {Path("file"), 1, S_OK, S_IFREG},
      {Path("folder"), 1, S_OK, S_IFDIR},
      {Path("missing"), 1, XEB_E_FILE_NOT_FOUND, 0},
      {Path("file"), 2, E_INVALIDARG, 0},
  };
#if defined(_WIN32)
  // Trailing separators of a folder are not part of its name, and a drive's
  // root keeps its backslash.
  const std::string drive = Root().substr(0, 3);
  cases.insert(cases.end(), {
                                {Path("folder") + "\\", 1, S_OK, S_IFDIR},
                                {Path("folder") + "\\\\", 1, S_OK, S_IFDIR},
                                {Path("folder") + "/", 1, S_OK, S_IFDIR},
                                {drive, 1, S_OK, S_IFDIR},
                                {Path("missing") + "\\", 1, XEB_E_FILE_NOT_FOUND, 0},
                            });
#else
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_symlink(Path("loop-b"), Path("loop-a"));
  fs::create_symlink(Path("loop-a"), Path("loop-b"));
  cases.insert(cases.end(), {
                                {Path("dangling"), 1, XEB_E_FILE_NOT_FOUND, 0},
                                {Path("dangling"), 0, S_OK, S_IFLNK},
                                {Path("file/below"), 1, XEB_E_PATH_NOT_FOUND, 0},
                                {Path("loop-a"), 1, XEB_E_CANT_RESOLVE_FILENAME, 0},
                                {Path(std::string(300, 'n')), 1, XEB_E_FILENAME_EXCED_RANGE, 0},
                            });
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
    XEBUnicodeString path(c.path.c_str());
    struct stat record {};
    record.st_size = 7;
    EXPECT_EQ(XEBFileStat(&path, &record, c.flags), c.expected);
    XEBStat64 record64{};
    EXPECT_EQ(XEBFileStat64(&path, &record64, c.flags), c.expected);
    if (c.expected != S_OK) {
      EXPECT_EQ(record.st_size, 7) << "record changed on failure";
      continue;
    }
    EXPECT_EQ(record.st_mode & S_IFMT, c.type);
    EXPECT_EQ(record64.st_mode & S_IFMT, c.type);
    // The single bit the services test; note that a link's type has it too.
    EXPECT_EQ((record.st_mode & 0x8000) != 0, c.type == S_IFREG || c.type == kLinkType);
    if (c.type == S_IFREG) {
      EXPECT_EQ(record64.st_size, 5);
    }
  }
  XEBUnicodeString path = UPath("file");
  struct stat record {};
  EXPECT_EQ(XEBFileStat(nullptr, &record, 1), E_INVALIDARG);
  EXPECT_EQ(XEBFileStat(&path, nullptr, 1), E_INVALIDARG);
  XEBStat64 record64{};
  EXPECT_EQ(XEBFileStat64(nullptr, &record64, 1), E_INVALIDARG);
  EXPECT_EQ(XEBFileStat64(&path, nullptr, 1), E_INVALIDARG);
}

// Makes a file of size bytes without writing them (sparse where it can);
// false when this file system cannot hold it.
bool MakeSizedFile(const std::string& path, std::int64_t size) {
#if defined(_WIN32)
  HANDLE h = CreateFileW(FsPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  CloseHandle(h);
  return sized;
#else
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool sized = ftruncate(fd, static_cast<off_t>(size)) == 0;
  close(fd);
  return sized;
#endif
}

TEST_F(FileSystemTest, TheShortRecordHoldsWhatItsSizeFieldCan) {
  struct Case {
    std::int64_t size;
    HRESULT short_result;
  };
  const Case cases[] = {
    {0x7FFFFFFFLL, S_OK},
#if defined(_WIN32)
    // The runtime's short record has a 32-bit size.
    {0x80000000LL, XEB_E_BUFFER_OVERFLOW},
    {0x100000005LL, XEB_E_BUFFER_OVERFLOW},
#else
    // Linux's holds 64 bits.
    {std::int64_t{5} << 30, S_OK},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size);
    const std::string file = Path("sized.bin");
    if (!MakeSizedFile(file, c.size)) GTEST_SKIP() << "this file system cannot hold " << c.size;
    XEBUnicodeString path(file.c_str());
    struct stat record {};
    EXPECT_EQ(XEBFileStat(&path, &record, 1), c.short_result);
    if (c.short_result == S_OK) {
      EXPECT_EQ(static_cast<std::int64_t>(record.st_size), c.size);
    }
    XEBStat64 record64{};
    ASSERT_EQ(XEBFileStat64(&path, &record64, 1), S_OK);
    EXPECT_EQ(record64.st_size, c.size);
    // Something is there, whatever its size.
    EXPECT_EQ(XEBGetFileInfo(path, &record), 0);
  }
}

TEST_F(FileSystemTest, GetFileInfoAnswersWhetherAnythingIsThere) {
  WriteFile(Path("file"));
  MakeFolders("folder");
  struct Case {
    std::string path;
    XEBLibStatus expected;
  };
  std::vector<Case> cases = {
      {Path("file"), 0},
      {Path("folder"), 0},
      {Path("missing"), -1},
  };
#if defined(_WIN32)
  cases.insert(cases.end(), {{Path("folder") + "\\", 0}, {Path("missing") + "\\", -1}});
#else
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  cases.insert(cases.end(), {{Path("dangling"), 0}, {Path("file/x"), -1}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat record {};
    EXPECT_EQ(XEBGetFileInfo(XEBUnicodeString(c.path.c_str()), &record), c.expected);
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
      {"file", XEB_ACCESS_READ | XEB_ACCESS_WRITE, 0, S_OK},
      {"missing", XEB_ACCESS_READ, 0, XEB_E_FILE_NOT_FOUND},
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
  EXPECT_EQ(XEBConvertError(0, 0), static_cast<HRESULT>(0x80000000L));  // still a failure
  EXPECT_EQ(XEBConvertError(0x7FF, 0xFFFF), static_cast<HRESULT>(0x87FFFFFFL));
  EXPECT_EQ(XEBConvertError(0x801, 0x10002), static_cast<HRESULT>(0x80010002L));  // masked
}

TEST_F(FileSystemTest, AccessIsRefusedWhereTheFileSaysSo) {
  WriteFile(Path("read-only"));
  ASSERT_TRUE(hfs_test::MakeReadOnly(Path("read-only")));
  struct Case {
    const char* name;
    int mode;
    HRESULT expected;
  };
  std::vector<Case> cases = {
      {"read-only", XEB_ACCESS_READ, S_OK},
      {"read-only", XEB_ACCESS_WRITE, XEB_E_ACCESS_DENIED},
      {"read-only", XEB_ACCESS_READ | XEB_ACCESS_WRITE, XEB_E_ACCESS_DENIED},
  };
#if !defined(_WIN32)
  // Windows has no file that may not even be read without access-control
  // lists, which Wine does not keep.
  WriteFile(Path("owner-only"));
  ASSERT_EQ(chmod(Path("owner-only").c_str(), 0600), 0);
  cases.insert(cases.end(), {{"owner-only", XEB_ACCESS_READ, XEB_E_ACCESS_DENIED},
                             {"owner-only", XEB_ACCESS_WRITE, XEB_E_ACCESS_DENIED}});
#endif
  // The number of the first row that went wrong, 0 when none did.
  auto check = [&] {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (_XEBFileAccess(UPath(cases[i].name), cases[i].mode, 0) != cases[i].expected) {
        return static_cast<int>(i + 1);
      }
    }
    return 0;
  };
#if defined(_WIN32)
  // The attribute binds everyone; the runtime's write test refuses it also
  // under Wine, where the superuser could still open the file for writing.
  const int wrong = check();
#else
  // Permissions do not bind root: ask as an unprivileged user, who must be
  // able to enter the folder.
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  constexpr int kFolderUnreachable = 50;  // a TMPDIR below a private folder, say
  const int wrong = hfs_test::RunAsNobody(
      [&] { return access(Root().c_str(), X_OK) != 0 ? kFolderUnreachable : check(); });
  if (wrong == kFolderUnreachable) GTEST_SKIP() << "an unprivileged user cannot reach " << Root();
#endif
  EXPECT_EQ(wrong, 0) << "first row that went wrong (from 1)";
}

#if !defined(_WIN32)
constexpr int kNobodyCannotReach = 50;

int CheckNobodyMayCreateOnlyInTheOpenFolder(const std::string& folder) {
  if (access(folder.c_str(), X_OK) != 0) return kNobodyCannotReach;
  if (XEBMayCreateIn(XEBUnicodeString((folder + "/open").c_str())) != S_OK) return 1;
  if (XEBMayCreateIn(XEBUnicodeString((folder + "/closed").c_str())) != XEB_E_ACCESS_DENIED) {
    return 2;
  }
  // Write permission without search permission lets nothing be made either.
  if (XEBMayCreateIn(XEBUnicodeString((folder + "/write-only").c_str())) != XEB_E_ACCESS_DENIED) {
    return 3;
  }
  return 0;
}
#endif

TEST_F(FileSystemTest, MayCreateInTellsWhatStandsInTheWay) {
  fs::create_directory(Path("folder"));
  WriteFile(Path("file"));
  struct Case {
    std::string name;
    HRESULT expected;
  };
  std::vector<Case> cases = {
      {"folder", S_OK},
      {"missing", XEB_E_FILE_NOT_FOUND},
      {"file", XEB_E_DIRECTORY},
  };
#if defined(_WIN32)
  // A folder's read-only attribute does not stop creation in it.
  fs::create_directory(Path("read-only"));
  ASSERT_TRUE(hfs_test::MakeReadOnly(Path("read-only")));
  cases.push_back({"read-only", S_OK});
  cases.push_back({"folder\\", S_OK});
#else
  ASSERT_EQ(symlink("folder", Path("link-to-folder").c_str()), 0);
  ASSERT_EQ(symlink("missing", Path("dangling").c_str()), 0);
  cases.push_back({"link-to-folder", S_OK});
  cases.push_back({"dangling", XEB_E_FILE_NOT_FOUND});
  cases.push_back({"file/below", XEB_E_PATH_NOT_FOUND});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XEBMayCreateIn(UPath(c.name)), c.expected);
  }
  const XEBUnicodeString cut =
      XEBUnicodeString::FromUtf16(std::u16string(UPath("folder").Utf16()) + u'\0' + u"x");
  EXPECT_EQ(XEBMayCreateIn(cut), E_INVALIDARG);

#if defined(_WIN32)
  // The trial creation leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_TRUE(fs::is_empty(Path("read-only")));
#else
  EXPECT_EQ(XEBMayCreateIn("/proc/self/fd/0/x"), XEB_E_PATH_NOT_FOUND);
  // The folder's mode decides for anyone but the superuser: ask as nobody.
  fs::create_directory(Path("open"));
  fs::create_directory(Path("closed"));
  fs::create_directory(Path("write-only"));
  ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
  ASSERT_EQ(chmod(Path("closed").c_str(), 0555), 0);
  ASSERT_EQ(chmod(Path("write-only").c_str(), 0666), 0);
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  const int failed =
      hfs_test::RunAsNobody([&] { return CheckNobodyMayCreateOnlyInTheOpenFolder(Root()); });
  if (failed == kNobodyCannotReach) GTEST_SKIP() << "nobody cannot reach " << Root();
  EXPECT_EQ(failed, 0) << "first check that went wrong (from 1)";
#endif
}

// ---------------------------------------------------------------------------
// Folders

TEST_F(FileSystemTest, CreateDirectoryMakesOneFolder) {
  WriteFile(Path("file"));
  struct Case {
    const char* name;
    HRESULT expected;
  };
  const Case cases[] = {
    {"new", S_OK},
    {"new", XEB_E_ALREADY_EXISTS},
    {"file", XEB_E_ALREADY_EXISTS},
#if defined(_WIN32)
    {"missing/child", XEB_E_PATH_NOT_FOUND},
#else
    {"missing/child", XEB_E_FILE_NOT_FOUND},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_XEBCreateDirectory(UPath(c.name)), c.expected);
  }
  EXPECT_TRUE(IsFolder(Path("new")));
  EXPECT_FALSE(Exists(Path("missing")));
}

#if !defined(_WIN32)
TEST_F(FileSystemTest, CreateDirectoryGivesTheAskedMode) {
  const mode_t old_mask = umask(022);
  EXPECT_EQ(_XEBCreateDirectory(UPath("shared")), S_OK);
  EXPECT_EQ(_XEBCreateDirectory(UPath("private"), 1), S_OK);
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat(Path("shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(stat(Path("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}
#endif

// A tree with files, sub-folders, a read-only file and names that the system
// keeps as they are.
void MakeTree(const std::string& root) {
  const auto at = [&root](const std::string& relative) {
    return Narrow((FsPath(root) / FsPath(relative)).make_preferred());
  };
  fs::create_directories(FsPath(at("a/b/c")));
  fs::create_directories(FsPath(at("empty")));
  WriteFile(at("top.txt"));
  WriteFile(at("a/b/c/deep.txt"));
  WriteFile(at("a/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt"));
#if !defined(_WIN32)
  WriteFile(at("a/\xFF\xFE-bytes"));
#endif
  ASSERT_TRUE(hfs_test::MakeReadOnly(at("a/b/c/deep.txt")));
#if defined(_WIN32)
  ASSERT_TRUE(hfs_test::MakeReadOnly(at("a/b")));  // a read-only folder too
#endif
}

TEST_F(FileSystemTest, RemoveDirectoryRemovesAWholeTree) {
  struct Case {
    const char* root;
    std::string suffix;  // written after the root's path
  };
  std::vector<Case> cases = {
      {"tree", ""},
      {"trailing", std::string(1, hfs_test::kSep)},
      {"\xC3\xA9t\xC3\xA9", ""},
  };
#if !defined(_WIN32)
  cases.push_back({"\xE9t\xE9-latin1", ""});  // not UTF-8: the bytes come back as they are
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    MakeTree(Path(c.root));
    XEBUnicodeString path((Path(c.root) + c.suffix).c_str());
    EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
    EXPECT_FALSE(Exists(Path(c.root)));
    EXPECT_EQ(XEBRemoveDirectoryR(&path), XEB_E_FILE_NOT_FOUND);
  }
}

TEST_F(FileSystemTest, RemoveDirectoryRefusesWhatIsNotAFolderOfItsOwn) {
  MakeFolders("target/sub");
  WriteFile(Path("target/canary"));
  WriteFile(Path("file"));
  struct Case {
    std::string path;
    HRESULT expected;
  };
  std::vector<Case> cases = {
      {Path("missing"), XEB_E_FILE_NOT_FOUND},
  };
#if defined(_WIN32)
  cases.insert(cases.end(), {{Path("file"), XEB_E_DIRECTORY}, {"", XEB_E_INVALID_NAME}});
#else
  cases.insert(cases.end(), {
                                {Path("file"), XEB_E_PATH_NOT_FOUND},
                                {Path("target/sub/.."), E_INVALIDARG},  // would be target itself
                                {Path("target/."), E_INVALIDARG},
                                {"", E_INVALIDARG},
                                {"/", E_INVALIDARG},
                            });
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    XEBUnicodeString path(c.path.c_str());
    EXPECT_EQ(XEBRemoveDirectoryR(&path), c.expected);
    EXPECT_TRUE(Exists(Path("target/canary")));
    EXPECT_TRUE(Exists(Path("target/sub")));
  }
  EXPECT_TRUE(Exists(Path("file")));
  EXPECT_EQ(XEBRemoveDirectoryR(nullptr), E_INVALIDARG);
}

// Makes a link at link to the folder target; false, with the reason, when
// this system cannot.
using LinkMaker =
    std::function<bool(const std::string& target, const std::string& link, std::string& why)>;

#if defined(_WIN32)
// The link must show as a reparse point and lead to the target's content.
bool IsLinkTo(const std::string& link, const std::string& target, std::string& why) {
  if (!Exists(link)) {
    why = "reported as made, but nothing is there (Wine's CreateSymbolicLinkW does nothing)";
    return false;
  }
  if (!hfs_test::IsLink(link) || !Exists(link + "\\keep.txt") || !Exists(target + "\\keep.txt")) {
    why = "made, but it does not show as a reparse point leading to its target";
    return false;
  }
  return true;
}

bool MakeJunction(const std::string& target, const std::string& link, std::string& why) {
  const std::wstring wide_link = FsPath(link).wstring();
  if (!CreateDirectoryW(wide_link.c_str(), nullptr)) {
    why = "cannot create the junction's folder";
    return false;
  }
  HANDLE h = CreateFileW(wide_link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    why = "cannot open the junction's folder";
    RemoveDirectoryW(wide_link.c_str());
    return false;
  }
  // A mount-point reparse buffer: the substitute name "\??\C:\..." and an
  // empty print name, each NUL-terminated.
  const std::wstring substitute = L"\\??\\" + FsPath(target).wstring();
  std::vector<char> buffer(sizeof(DWORD) + 2 * sizeof(WORD) + 4 * sizeof(WORD) +
                           (substitute.size() + 2) * sizeof(wchar_t));
  auto* words = reinterpret_cast<WORD*>(buffer.data() + sizeof(DWORD));
  const auto substitute_bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  *reinterpret_cast<DWORD*>(buffer.data()) = IO_REPARSE_TAG_MOUNT_POINT;
  words[0] = static_cast<WORD>(buffer.size() - sizeof(DWORD) - 2 * sizeof(WORD));  // data length
  words[1] = 0;                                                                    // reserved
  words[2] = 0;                                                      // substitute name offset
  words[3] = substitute_bytes;                                       // substitute name length
  words[4] = static_cast<WORD>(substitute_bytes + sizeof(wchar_t));  // print name offset
  words[5] = 0;                                                      // print name length
  std::memcpy(&words[6], substitute.c_str(), substitute.size() * sizeof(wchar_t));
  DWORD returned = 0;
  const BOOL made =
      DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                      nullptr, 0, &returned, nullptr);
  CloseHandle(h);
  if (!made) {
    why = "FSCTL_SET_REPARSE_POINT failed with error " + std::to_string(GetLastError());
    RemoveDirectoryW(wide_link.c_str());
    return false;
  }
  return IsLinkTo(link, target, why);
}

bool MakeSymbolicLink(const std::string& target, const std::string& link, std::string& why) {
  if (!hfs_test::MakeFolderLink(target, link)) {
    why = "no directory symbolic link, error " + std::to_string(GetLastError());
    return false;
  }
  return IsLinkTo(link, target, why);
}
#else
bool MakeSymbolicLink(const std::string& target, const std::string& link, std::string& why) {
  if (symlink(target.c_str(), link.c_str()) == 0) return true;
  why = std::strerror(errno);
  return false;
}

// The same link, written relative to the folder that holds it.
bool MakeRelativeLink(const std::string& target, const std::string& link, std::string& why) {
  return MakeSymbolicLink(fs::relative(target, fs::path(link).parent_path()).string(), link, why);
}
#endif

// The kinds of link each system can make to a folder.
struct LinkKind {
  const char* kind;
  LinkMaker make;
};
const LinkKind kLinkKinds[] = {
#if defined(_WIN32)
    {"junction", MakeJunction},
    {"directory symbolic link", MakeSymbolicLink},
#else
    {"symbolic link", MakeSymbolicLink},
    {"relative symbolic link", MakeRelativeLink},
#endif
};

// Status with flags 0 describes a link itself (the type bits of POSIX's
// S_IFLNK), with flags 1 what it leads to. A plain folder and a plain file
// are the same either way.
TEST_F(FileSystemTest, StatusDescribesALinkItselfOnlyWhenAskedTo) {
  MakeFolders("outside");
  WriteFile(Path("outside/keep.txt"), 3);
  for (const std::string& plain : {Path("outside"), Path("outside/keep.txt")}) {
    SCOPED_TRACE(plain);
    XEBUnicodeString path(plain.c_str());
    XEBStat64 itself{}, followed{};
    ASSERT_EQ(XEBFileStat64(&path, &itself, 0), S_OK);
    ASSERT_EQ(XEBFileStat64(&path, &followed, 1), S_OK);
    EXPECT_EQ(itself.st_mode, followed.st_mode);
    EXPECT_EQ(itself.st_size, followed.st_size);
  }
  // A trailing separator names the link itself on Windows, where it is not
  // part of the name; on Linux it names the folder the link leads to.
#if defined(_WIN32)
  constexpr unsigned kWithSeparator = kLinkType;
#else
  constexpr unsigned kWithSeparator = S_IFDIR;
#endif
  int made = 0;
  std::string reasons;
  for (const LinkKind& c : kLinkKinds) {
    SCOPED_TRACE(c.kind);
    std::string why;
    if (!c.make(Path("outside"), Path("link"), why)) {
      reasons += std::string(c.kind) + ": " + why + "; ";
      continue;
    }
    ++made;
    XEBUnicodeString link = UPath("link");
    struct stat itself {};
    ASSERT_EQ(XEBFileStat(&link, &itself, 0), S_OK);
    EXPECT_EQ(itself.st_mode & S_IFMT, kLinkType);
    struct stat followed {};
    ASSERT_EQ(XEBFileStat(&link, &followed, 1), S_OK);
    EXPECT_EQ(followed.st_mode & S_IFMT, static_cast<unsigned>(S_IFDIR));
    XEBUnicodeString link_slash((Path("link") + hfs_test::kSep).c_str());
    XEBStat64 itself64{};
    ASSERT_EQ(XEBFileStat64(&link_slash, &itself64, 0), S_OK);
    EXPECT_EQ(itself64.st_mode & S_IFMT, kWithSeparator);
    EXPECT_EQ(XEBGetFileInfo(link, &itself), 0);
    std::error_code ec;
    fs::remove(FsPath(Path("link")), ec);
    ASSERT_FALSE(Exists(Path("link"))) << ec.message();
  }
  if (made == 0) GTEST_SKIP() << "no link can be made here: " << reasons;
}

// Links out of a tree, planted where the removal must not go: the link
// itself as the path, a link beneath a base, a link on the way beneath it,
// and links inside the tree, which go as themselves.
TEST_F(FileSystemTest, RemovalTakesLinksAsThemselvesAndKeepsTheirTargets) {
  const std::string outside = Path("outside");
  MakeFolders("outside/b");
  WriteFile(Path("outside/keep.txt"));
  WriteFile(Path("outside/b/keep.txt"));
  int made = 0;
  std::string reasons;
  for (const LinkKind& c : kLinkKinds) {
    SCOPED_TRACE(c.kind);
    MakeFolders("tree/inner");
    WriteFile(Path("tree/own.txt"));
    std::string why;
    if (!c.make(outside, Path("tree/link"), why) ||
        !c.make(outside, Path("tree/inner/link"), why)) {
      reasons += std::string(c.kind) + ": " + why + "; ";
      fs::remove_all(FsPath(Path("tree")));
      continue;
    }
    ++made;
    const XEBUnicodeString root(Root().c_str());
    XEBUnicodeString link = UPath("tree/link");
    XEBUnicodeString link_slash((Path("tree/link") + hfs_test::kSep).c_str());
    EXPECT_EQ(XEBRemoveDirectoryR(&link), XEB_E_ACCESS_DENIED);
    EXPECT_EQ(XEBRemoveDirectoryR(&link_slash), XEB_E_ACCESS_DENIED);
    EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "tree/link"), XEB_E_ACCESS_DENIED);
    EXPECT_EQ(XEBRemoveDirectoryBeneath(UPath("tree"), "link/b"), XEB_E_ACCESS_DENIED);
    EXPECT_EQ(XEBRemoveDirectoryBeneath(UPath("tree"), "inner/link"), XEB_E_ACCESS_DENIED);
    EXPECT_TRUE(Exists(Path("tree/link")));
    EXPECT_TRUE(Exists(Path("outside/b/keep.txt")));
    XEBUnicodeString tree = UPath("tree");
    EXPECT_EQ(XEBRemoveDirectoryR(&tree), S_OK);
    EXPECT_FALSE(Exists(Path("tree")));
    EXPECT_TRUE(Exists(Path("outside/keep.txt")));
    EXPECT_TRUE(Exists(Path("outside/b/keep.txt")));
  }
  if (made == 0) GTEST_SKIP() << "no link can be made here: " << reasons;
}

TEST_F(FileSystemTest, RemoveBeneathRemovesTheLastComponent) {
  MakeTree(Path("a/b"));
  WriteFile(Path("a/keep"));
  const XEBUnicodeString root(Root().c_str());
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "a/b"), S_OK);
  EXPECT_FALSE(Exists(Path("a/b")));
  EXPECT_TRUE(Exists(Path("a/keep")));
  MakeFolders("single");
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "single"), S_OK);
  EXPECT_FALSE(Exists(Path("single")));
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "a/missing"), XEB_E_FILE_NOT_FOUND);
  EXPECT_EQ(XEBRemoveDirectoryBeneath(UPath("missing"), "a"), XEB_E_FILE_NOT_FOUND);
#if defined(_WIN32)
  // Both separators separate; the base may end in one.
  MakeTree(Path("a/b"));
  const XEBUnicodeString root_slash((Root() + "\\").c_str());
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root_slash, "a\\b"), S_OK);
  EXPECT_FALSE(Exists(Path("a/b")));
  WriteFile(Path("plain.txt"));
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "plain.txt"), XEB_E_DIRECTORY);
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "plain.txt\\below"), XEB_E_DIRECTORY);
  EXPECT_TRUE(Exists(Path("plain.txt")));
#else
  // A backslash is part of a name here, not a separator.
  MakeTree(Path("a/b"));
  MakeFolders("a\\b");
  EXPECT_EQ(XEBRemoveDirectoryBeneath(root, "a\\b"), S_OK);
  EXPECT_FALSE(Exists(Path("a\\b")));
  EXPECT_TRUE(Exists(Path("a/b")));
#endif
}

TEST_F(FileSystemTest, RemoveBeneathRefusesBadComponents) {
  MakeFolders("base/a/b");
  WriteFile(Path("base/a/b/canary"));
  WriteFile(Path("canary"));
  std::vector<std::string> bad = {"", ".", "..", "b/..", "../a", "b/.", "b//x", "/b", "b/"};
#if defined(_WIN32)
  bad.insert(bad.end(), {"b\\", "\\b", "b\\\\x", "b\\.", "b\\..\\b", "b/..\\b"});
#endif
  const XEBUnicodeString base = UPath("base/a");
  for (const std::string& relative : bad) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(XEBRemoveDirectoryBeneath(base, relative.c_str()), E_INVALIDARG);
  }
  EXPECT_TRUE(Exists(Path("base/a/b/canary")));
  EXPECT_TRUE(Exists(Path("canary")));
}

// ---------------------------------------------------------------------------
// The temporary directory

TEST_F(FileSystemTest, TheTemporaryDirectoryFollowsTheEnvironment) {
  struct Case {
    std::string value;  // of the variable; "(unset)" unsets it
    std::string expected;
  };
#if defined(_WIN32)
  const char* const variable = "TMP";
  // The answer ends in a backslash, given one or not.
  const Case cases[] = {{Root(), Root() + "\\"}, {Root() + "\\", Root() + "\\"}};
#else
  const char* const variable = "TMPDIR";
  const Case cases[] = {
      {"/var/tmp/elsewhere", "/var/tmp/elsewhere"}, {"", "/tmp"}, {"(unset)", "/tmp"}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const hfs_test::ScopedEnv env(variable, c.value == "(unset)" ? nullptr : c.value.c_str());
    XEBUnicodeString* temp = nullptr;
    ASSERT_EQ(XEBGetTempDirectory(&temp), S_OK);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(Bytes(*temp), c.expected);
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
  // The reads take turns: the plain read; with the name's length, which must
  // be the name's own, and 0 where no name is written; and with the name left
  // where the enumeration holds it (in buffer when no name comes).
  enum Form { kPlain, kLength, kInPlace };
  for (int turn = 0;; ++turn) {
    const Form form = static_cast<Form>(turn % 3);
    int end = 0;
    std::size_t length = 12345;
    const char* name = nullptr;
    const HRESULT hr = form == kInPlace
                           ? XEBReadDirectory(&dir, buffer.data(), size, &end, &length, &name)
                           : XEBReadDirectory(&dir, buffer.data(), size, &end,
                                              form == kLength ? &length : nullptr);
    for (std::size_t i = size; i < buffer.size(); ++i) {
      if (buffer[i] != '\x5A') listing.guard_intact = false;
    }
    if (form == kInPlace && (FAILED(hr) || end != 0)) {
      EXPECT_EQ(name, buffer.data());
    }
    if (hr == XEB_E_INSUFFICIENT_BUFFER) {
      ++listing.too_long;
      EXPECT_EQ(end, 0);
      if (form != kPlain) {
        EXPECT_EQ(length, 0u);
      }
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    if (FAILED(hr) || end != 0) {
      if (form != kPlain) {
        EXPECT_EQ(length, 0u);
      }
      break;
    }
    listing.names.emplace_back(form == kInPlace ? name : buffer.data());
    if (form != kPlain) {
      EXPECT_EQ(length, listing.names.back().size());
    }
  }
  EXPECT_EQ(XEBCloseDirectory(&dir), S_OK);
  EXPECT_EQ(dir.impl, nullptr);
  return listing;
}

TEST_F(FileSystemTest, EnumerationDeliversEveryNameByteForByte) {
  std::set<std::string> created = {"plain.txt", "\xC3\xA9t\xC3\xA9"};
#if defined(_WIN32)
  // 85 units of U+20AC: 255 UTF-8 bytes, which every file system here can
  // hold (Wine's host names are at most 255 bytes).
  std::string euros;
  for (int i = 0; i < 85; ++i) euros += "\xE2\x82\xAC";
  created.insert(euros);
#else
  created.insert({"\xFF\xFE-not-utf8", "back\\slash", std::string(255, 'n')});
#endif
  for (const std::string& name : created) WriteFile(Path(name));
  MakeFolders("sub.dir");

  const Listing listing = List(Root(), XEB_DIR_NAME_BUFFER_SIZE);
  ASSERT_EQ(listing.opened, S_OK);
  EXPECT_EQ(listing.too_long, 0);
  EXPECT_TRUE(listing.guard_intact);
  std::multiset<std::string> expected(created.begin(), created.end());
  expected.insert({".", "..", "sub.dir"});
  EXPECT_EQ(std::multiset<std::string>(listing.names.begin(), listing.names.end()), expected);

  // Each name comes back through the text type to the same file.
  for (const std::string& name : listing.names) {
    SCOPED_TRACE(name);
    XEBUnicodeString path(
        (Root() + hfs_test::kSep + Bytes(XEBUnicodeString(name.c_str()))).c_str());
    struct stat record {};
    EXPECT_EQ(XEBFileStat(&path, &record, 1), S_OK);
  }
}

TEST_F(FileSystemTest, EnumerationNeverWritesPastTheBuffer) {
  // Room is counted in bytes of the narrow form: two euro signs take 6, three
  // take 9, though they are 3 units of UTF-16.
  const std::string two_euros = "\xE2\x82\xAC\xE2\x82\xAC";
  const std::string three_euros = two_euros + "\xE2\x82\xAC";
  for (const std::string& name :
       {std::string("a"), std::string("bcdefg"), std::string("seven77"), std::string("eight888"),
        std::string("a-much-longer-name"), two_euros, three_euros}) {
    WriteFile(Path(name));
  }
  const Listing listing = List(Root(), 8);  // room for 7 bytes and the NUL
  ASSERT_EQ(listing.opened, S_OK);
  EXPECT_TRUE(listing.guard_intact);
  EXPECT_EQ(listing.too_long, 3);  // eight888, the long one and three euros are skipped
  EXPECT_EQ(std::set<std::string>(listing.names.begin(), listing.names.end()),
            (std::set<std::string>{".", "..", "a", "bcdefg", "seven77", two_euros}));

  const Listing none = List(Root(), 0);
  EXPECT_TRUE(none.guard_intact);
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(none.too_long, 9);
}

TEST_F(FileSystemTest, EnumerationOfALargeFolderAndItsEnd) {
#if defined(_WIN32)
  constexpr int kCount = 600;  // more than one answer of the system's search
#else
  constexpr int kCount = 5000;  // several kernel reads' worth
#endif
  for (int i = 0; i < kCount; ++i) WriteFile(Path("entry-" + std::to_string(i)));
  const Listing listing = List(Root(), XEB_DIR_NAME_BUFFER_SIZE);
  EXPECT_EQ(listing.names.size(), static_cast<std::size_t>(kCount + 2));
  EXPECT_EQ(std::set<std::string>(listing.names.begin(), listing.names.end()).size(),
            listing.names.size());

  // After the end, the end is reported again and no name is written.
  MakeFolders("empty");
  XEBDirectory dir;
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

TEST_F(FileSystemTest, EnumerationArgumentsAndFolderErrors) {
  WriteFile(Path("file"));
  struct Case {
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
#if defined(_WIN32)
    {Path("no/such"), XEB_E_PATH_NOT_FOUND},
    // Wine's search calls the file's name itself the wrong one.
    {Path("file"), hfs_test::RunningUnderWine() ? XEB_E_INVALID_NAME : XEB_E_DIRECTORY},
    {"", XEB_E_INVALID_NAME},
#else
    {Path("no/such"), XEB_E_FILE_NOT_FOUND},
    {Path("file"), XEB_E_PATH_NOT_FOUND},
    {"", XEB_E_FILE_NOT_FOUND},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    XEBDirectory dir;
    EXPECT_EQ(XEBOpenDirectory(c.path.c_str(), &dir), c.expected);
    EXPECT_EQ(dir.impl, nullptr);
  }
  XEBDirectory dir;
  EXPECT_EQ(XEBOpenDirectory(nullptr, &dir), E_INVALIDARG);
  EXPECT_EQ(XEBOpenDirectory(Root().c_str(), nullptr), E_INVALIDARG);
  char buffer[8];
  int end = 0;
  EXPECT_EQ(XEBReadDirectory(&dir, buffer, sizeof buffer, &end), E_INVALIDARG);  // not open
  ASSERT_EQ(XEBOpenDirectory(Root().c_str(), &dir), S_OK);
  EXPECT_EQ(XEBReadDirectory(nullptr, buffer, sizeof buffer, &end), E_INVALIDARG);
  EXPECT_EQ(XEBReadDirectory(&dir, nullptr, sizeof buffer, &end), E_INVALIDARG);
  EXPECT_EQ(XEBReadDirectory(&dir, buffer, sizeof buffer, nullptr), E_INVALIDARG);
  EXPECT_EQ(XEBCloseDirectory(&dir), S_OK);
  EXPECT_EQ(XEBCloseDirectory(nullptr), E_INVALIDARG);
}

// ---------------------------------------------------------------------------
// Environment

TEST(EnvironmentTest, GetEnvGivesTheValueAsUtf8OrNull) {
  {
    const hfs_test::ScopedEnv env("XEB_TEST_VARIABLE", "value \xC3\xA9\xE2\x82\xAC");
    const char* first = XEBGetEnv("XEB_TEST_VARIABLE");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "value \xC3\xA9\xE2\x82\xAC");
#if defined(_WIN32)
    // Text handed out earlier stays as it was when the value changes.
    const hfs_test::ScopedEnv other("XEB_TEST_VARIABLE", "other");
    EXPECT_STREQ(XEBGetEnv("XEB_TEST_VARIABLE"), "other");
    EXPECT_STREQ(first, "value \xC3\xA9\xE2\x82\xAC");
#endif
  }
  EXPECT_EQ(XEBGetEnv("XEB_TEST_VARIABLE"), nullptr);
  EXPECT_EQ(XEBGetEnv(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// What only Linux has

#if !defined(_WIN32)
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

TEST_F(FileSystemTest, RemoveDirectoryOfADeepChain) {
  std::string deep = Path("deep");
  for (int i = 0; i < 300; ++i) deep += "/d";
  fs::create_directories(deep);
  WriteFile(deep + "/leaf");
  XEBUnicodeString path = UPath("deep");
  EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
  EXPECT_FALSE(Exists(Path("deep")));
}

TEST_F(FileSystemTest, RemoveDirectoryDoesNotWaitOnAFifo) {
  MakeFolders("tree/sub");
  ASSERT_EQ(mkfifo(Path("tree/sub/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("tree/fifo").c_str(), 0600), 0);
  alarm(20);  // a removal that opened the FIFO would block forever
  XEBUnicodeString path = UPath("tree");
  EXPECT_EQ(XEBRemoveDirectoryR(&path), S_OK);
  alarm(0);
  EXPECT_FALSE(Exists(Path("tree")));
}
#endif

// ---------------------------------------------------------------------------
// What only Windows has

#if defined(_WIN32)
TEST_F(FileSystemTest, ALoneSurrogateInANameListsAsWtf8AndComesBack) {
  const std::wstring name = {L'a', static_cast<wchar_t>(0xD800), L'b'};
  const std::wstring file = FsPath(Root()).wstring() + L"\\" + name;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Wine keeps names as UTF-8 on the host, where a lone surrogate has no
    // form; the narrow round trip itself is checked by the text tests.
    GTEST_SKIP() << "this file system refuses a name with a lone surrogate, error "
                 << GetLastError();
  }
  DWORD written = 0;
  ::WriteFile(h, "x", 1, &written, nullptr);
  CloseHandle(h);
  const std::string wtf8 =
      "a\xED\xA0\x80"
      "b";
  const Listing listing = List(Root(), XEB_DIR_NAME_BUFFER_SIZE);
  ASSERT_EQ(std::count(listing.names.begin(), listing.names.end(), wtf8), 1);
  // The listed name, handed back in, names the same file.
  const XEBUnicodeString back((Root() + "\\" + wtf8).c_str());
  EXPECT_TRUE(back.Utf16() == std::u16string(file.begin(), file.end()));
  struct stat record {};
  XEBUnicodeString copy = back;
  EXPECT_EQ(XEBFileStat(&copy, &record, 1), S_OK);
  EXPECT_EQ(record.st_size, 1);
}

// Removes tree with only kRoom bytes of the thread's stack left to the
// removal: the rest is taken by a block of this frame.
constexpr std::size_t kRoom = 48 * 1024;
__attribute__((noinline)) HRESULT RemoveOnALowStack(XEBUnicodeString& tree) {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  volatile char here = 0;
  const auto left = reinterpret_cast<ULONG_PTR>(&here) - low;
  if (left < 2 * kRoom) return E_UNEXPECTED;
  volatile char* taken = static_cast<volatile char*>(__builtin_alloca(left - kRoom));
  taken[0] = here;
  return XEBRemoveDirectoryR(&tree);
}

// A tree deeper than the stack allows, were there one frame per level: 300
// levels within 48 KiB, where one frame per level took more than 1 KiB.
// (Deeper trees cost Wine time that grows with the square of the depth, and
// its host paths end at 4,096 bytes; Windows itself takes some 16,000
// levels in a \\?\ path.) A read-only file on the way goes too.
TEST_F(FileSystemTest, RemovalOfATreeDeeperThanTheStackAllows) {
  constexpr int kLevels = 300;
  std::wstring path = L"\\\\?\\" + FsPath(Path("deep")).wstring();
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  for (int level = 0; level < kLevels; ++level) {
    path += L"\\d";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << level << ": " << GetLastError();
    if (level == kLevels / 2) {
      const std::wstring file = path + L"\\read-only";
      const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_READONLY, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      CloseHandle(h);
    }
  }
  XEBUnicodeString tree = UPath("deep");
  EXPECT_EQ(RemoveOnALowStack(tree), S_OK);
  EXPECT_FALSE(Exists(Path("deep")));
}

TEST_F(FileSystemTest, ADriveWithoutBackslashListsItsCurrentFolder) {
  WriteFile(Path("here.txt"));
  wchar_t previous[MAX_PATH + 1] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(FsPath(Root()).c_str()));
  const Listing listing = List(Root().substr(0, 2), XEB_DIR_NAME_BUFFER_SIZE);
  SetCurrentDirectoryW(previous);
  EXPECT_EQ(std::count(listing.names.begin(), listing.names.end(), "here.txt"), 1);
}
#endif

}  // namespace
