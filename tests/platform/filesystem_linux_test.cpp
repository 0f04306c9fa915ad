// What only Linux has: birth times, deep chains and FIFOs in a removal.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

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

// The record is filled field by field, never zeroed first: every field stat(2)
// names comes out as stat's (st_ctim aside, the birth time above) whatever the
// caller's record held, for a file, a folder and a link described as itself.
TEST_F(FileSystemTest, EveryFieldOfTheRecordIsWrittenOverWhatItHeld) {
  WriteFile(Path("file"));
  MakeFolders("folder");
  ASSERT_EQ(symlink("file", Path("link").c_str()), 0);
  struct Case {
    const char* name;
    int flags;
  };
  for (const Case& c : {Case{"file", 1}, Case{"folder", 1}, Case{"link", 0}, Case{"link", 1}}) {
    SCOPED_TRACE(std::string(c.name) + ", flags " + std::to_string(c.flags));
    struct stat plain {};
    ASSERT_EQ((c.flags == 1 ? stat : lstat)(Path(c.name).c_str(), &plain), 0);
    XEBUnicodeString path = UPath(c.name);
    struct stat record;
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_EQ(XEBFileStat(&path, &record, c.flags), S_OK);
    EXPECT_EQ(record.st_dev, plain.st_dev);
    EXPECT_EQ(record.st_ino, plain.st_ino);
    EXPECT_EQ(record.st_mode, plain.st_mode);
    EXPECT_EQ(record.st_nlink, plain.st_nlink);
    EXPECT_EQ(record.st_uid, plain.st_uid);
    EXPECT_EQ(record.st_gid, plain.st_gid);
    EXPECT_EQ(record.st_rdev, plain.st_rdev);
    EXPECT_EQ(record.st_size, plain.st_size);
    EXPECT_EQ(record.st_blksize, plain.st_blksize);
    EXPECT_EQ(record.st_blocks, plain.st_blocks);
    EXPECT_EQ(record.st_atim.tv_sec, plain.st_atim.tv_sec);
    EXPECT_EQ(record.st_atim.tv_nsec, plain.st_atim.tv_nsec);
    EXPECT_EQ(record.st_mtim.tv_sec, plain.st_mtim.tv_sec);
    EXPECT_EQ(record.st_mtim.tv_nsec, plain.st_mtim.tv_nsec);
    struct stat zeroed {};
    ASSERT_EQ(XEBFileStat(&path, &zeroed, c.flags), S_OK);
    EXPECT_EQ(record.st_ctim.tv_sec, zeroed.st_ctim.tv_sec);
    EXPECT_EQ(record.st_ctim.tv_nsec, zeroed.st_ctim.tv_nsec);
  }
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

}  // namespace
}  // namespace fs_test
