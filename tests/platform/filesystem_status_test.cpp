// File status on real files: files, folders and missing paths told apart,
// the short record's limits, and whether anything is there at all.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

// Each row of the table goes through both XEBFileStat and XEBFileStat64, which must agree on the
// result and on the type bits. The file is 5 bytes long so that its size can be checked as well,
// and the row with flags 2 shows that a value other than 0 or 1 is refused even for a path that
// exists.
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
  // The first argument is the link's target, which need not exist. Nothing creates "nowhere", so
  // "dangling" leads to no file, and loop-a and loop-b point at each other, so following either
  // one never arrives.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_symlink(Path("loop-b"), Path("loop-a"));
  fs::create_symlink(Path("loop-a"), Path("loop-b"));
  // The dangling link fails when followed but succeeds with flags 0, where the link itself is
  // described. "file/below" passes through a regular file, which differs from a missing name, and
  // 300 bytes is more than the 255 a Linux name can usually have.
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
    // A marker that is neither zero nor the file's 5 bytes, so a failing call that cleared or
    // filled the record would show.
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
    // Only the regular file has a size set by this test; what a folder or a link reports depends
    // on the file system.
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
  // The result is ignored because sparseness only saves disk space; whether the size can be set
  // decides the outcome.
  DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  // SetEndOfFile puts the end at the current file pointer, so the move must come first and
  // succeed.
  const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  CloseHandle(h);
  return sized;
#else
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  if (fd < 0) return false;
  // Growing a file this way writes no data; the new range reads as zeros.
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
  // 0x7FFFFFFF is the largest signed 32-bit value and 0x80000000 is one past it. 0x100000005 cut
  // to 32 bits would be 5, a plausible size, so looking for a negative result alone would miss it.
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
  // Every row reuses the same file name, which works because MakeSizedFile truncates an existing
  // file before sizing it.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size);
    const std::string file = Path("sized.bin");
    // The skip leaves the whole test, so later rows are not tried either.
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
  // A dangling link counts as something there, so the answer is about the link and not its target.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  cases.insert(cases.end(), {{Path("dangling"), 0}, {Path("file/x"), -1}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat record {};
    EXPECT_EQ(XEBGetFileInfo(XEBUnicodeString(c.path.c_str()), &record), c.expected);
  }
  // A null record gives -1 even though the file exists, so -1 alone does not prove that a path is
  // missing.
  EXPECT_EQ(XEBGetFileInfo(UPath("file"), nullptr), -1);
}

}  // namespace
}  // namespace fs_test
