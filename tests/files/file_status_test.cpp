/*
 * Pins how the file status services turn platform answers into existence, read-only state, size,
 * creation date and availability. The seam tests put a fake in place of the file system through a
 * scoped guard, call a service, then compare its result, its outputs and the queries the fake
 * logged. Each guard is declared after its fake, so it is destroyed first and never outlives what
 * it refers to. Outputs start from values the service would not give, so an unwritten one shows.
 * The later tests repeat the main rules on real files in a scratch folder, where permissions and
 * clock readings are genuine.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/ChildProcess.h"
#include "support/MarchClock.h"

namespace {

using files_test::Bytes;
using files_test::Native;
using files_test::ScratchTest;
using files_test::WriteFile;

// Answers the status and access queries as told, counting them.
struct StatusFake : xeb::FileSystemWrapper {
  StatusFake() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}

  HRESULT stat_result = S_OK;
  // The file type bits of a regular file without permission bits, so a fake left at its defaults
  // describes an existing file that may be read and written.
  unsigned mode = 0x8000;
  // In bytes, while GetFileSize answers in whole KiB: 1536 here comes out as 1.0.
  std::int64_t size = 0;
  std::int64_t ctime = 0;
  HRESULT read_result = S_OK;
  HRESULT write_result = S_OK;

  // Counts status queries of both record widths but not access queries; those show only in asked
  // and access_modes.
  int stats = 0;
  std::vector<std::string> asked;  // every path a query was given
  std::vector<int> access_modes;

  // Fills in the mode even when the result is a failure. A service that read the mode without
  // checking the result first would then take a missing file for an existing one.
  HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override {
    ++stats;
    asked.push_back(Bytes(path));
    // A wrong flag marks the test as failed, but the query is still answered, so the remaining
    // checks run too.
    EXPECT_EQ(flags, 1);
    record.st_mode = static_cast<mode_t>(mode);
    return stat_result;
  }
  // The wide record is the one that carries size and creation time. The size goes through off_t,
  // so a test value must fit that type on the platform.
  HRESULT FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) override {
    ++stats;
    asked.push_back(Bytes(path));
    EXPECT_EQ(flags, 1);
    record.st_mode = static_cast<mode_t>(mode);
    record.st_size = static_cast<off_t>(size);
    record.st_ctime = static_cast<time_t>(ctime);
    return stat_result;
  }
  HRESULT FileAccess(const XEBUnicodeString& path, int access_mode, int flags) override {
    asked.push_back(Bytes(path));
    access_modes.push_back(access_mode);
    EXPECT_EQ(flags, 0);
    // Two separate results let one file be readable yet not writable. Every mode other than the
    // read mode gets the write result.
    return access_mode == XEB_ACCESS_READ ? read_result : write_result;
  }
};

// A file exists when the status query succeeds, with zero or a positive code, and the mode has the
// bit 0x8000. The overflow code counts as existing whatever the mode holds, since it reports a
// file that is there but does not fit the short record.
TEST(FileStatusSeamTest, ExistingFileRule) {
  struct Case {
    const char* what;
    HRESULT stat_result;
    unsigned mode;
    unsigned char exists;
  };
  // 0x81A4 & 0x8000 is 0x8000, hence 1; 0x41ED & 0x8000 is 0, hence 0. The two failing rows keep
  // 0x8000 set to show that the result outweighs the mode.
  const Case cases[] = {
      {"regular file", S_OK, 0x81A4, 1},
      {"positive success code", 2, 0x8000, 1},
      {"folder", S_OK, 0x41ED, 0},
      {"status too large for the short record", XEB_E_BUFFER_OVERFLOW, 0, 1},
      {"overflow code with the bit unset", XEB_E_BUFFER_OVERFLOW, 0x4000, 1},
      {"missing", XEB_E_FILE_NOT_FOUND, 0x8000, 0},
      {"other failure", XEB_E_ACCESS_DENIED, 0x8000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatusFake fake;
    fake.stat_result = c.stat_result;
    fake.mode = c.mode;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    const std::string joined = Native("/srv/data/plan.txt");
    XEBUnicodeString folder(Native("/srv/data").c_str()), name("plan.txt"), full(joined.c_str());
    EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(folder, name), c.exists);
    EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(full), c.exists);
    // One entry per overload: both forms must ask about the same joined path, and neither may ask
    // twice.
    EXPECT_EQ(fake.asked, (std::vector<std::string>{joined, joined}));
    // The platform's join appends to the folder string it is given, so the service has to join
    // into a copy. Joining in place would hand the caller back a changed folder.
    EXPECT_EQ(Bytes(folder), Native("/srv/data"));
    EXPECT_EQ(Bytes(name), "plan.txt");
  }
}

// The one-path form answers 0 for an empty path by itself. The two-string form joins first and
// queries the result even if it is empty, so its answer is whatever the platform says.
TEST(FileStatusSeamTest, EmptyPathAsksNothingButTwoEmptyStringsAreAskedAbout) {
  StatusFake fake;
  xeb::ScopedService<xeb::FileSystem> guard(fake);
  XEBUnicodeString empty, folder, name;
  EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(empty), 0);
  EXPECT_EQ(fake.stats, 0);
  EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(folder, name), 1);  // the fake says: a file
  EXPECT_EQ(fake.asked, std::vector<std::string>{""});
}

// The answer comes in steps: existence, then read access, then write access, stopping as soon as
// the outcome is settled. Only a file whose read query succeeds and whose write query fails is
// read-only.
TEST(FileStatusSeamTest, ReadOnlyNeedsAFileThatMayBeReadButNotWritten) {
  struct Case {
    const char* what;
    HRESULT stat_result;
    unsigned mode;
    HRESULT read, write;
    unsigned char read_only;
    // Access modes in the order asked: 4 is read, 2 is write. An empty list means the existence
    // check already ended the call.
    std::vector<int> modes_asked;
  };
  // For "neither readable nor writable" the read query fails, so the answer is 0 and mode 2 is not
  // asked. With code 3 for both queries, writing counts as allowed, which gives 0. The folder and
  // missing rows carry access results that would mean read-only if they were ever asked for.
  const Case cases[] = {
      {"read-only", S_OK, 0x8000, S_OK, XEB_E_ACCESS_DENIED, 1, {4, 2}},
      {"writable", S_OK, 0x8000, S_OK, S_OK, 0, {4, 2}},
      {"neither readable nor writable",
       S_OK,
       0x8000,
       XEB_E_ACCESS_DENIED,
       XEB_E_ACCESS_DENIED,
       0,
       {4}},
      {"positive access codes", S_OK, 0x8000, 3, 3, 0, {4, 2}},
      {"large read-only file", XEB_E_BUFFER_OVERFLOW, 0, S_OK, XEB_E_ACCESS_DENIED, 1, {4, 2}},
      {"folder", S_OK, 0x4000, S_OK, XEB_E_ACCESS_DENIED, 0, {}},
      {"missing", XEB_E_FILE_NOT_FOUND, 0, S_OK, XEB_E_ACCESS_DENIED, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatusFake fake;
    fake.stat_result = c.stat_result;
    fake.mode = c.mode;
    fake.read_result = c.read;
    fake.write_result = c.write;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    XEBUnicodeString folder(Native("/srv").c_str()), name("a.txt");
    EXPECT_EQ(HalvexFileServices::IsFileReadOnly(folder, name), c.read_only);
    EXPECT_EQ(fake.access_modes, c.modes_asked);
    // Covers the status query and the access queries alike: all of them must name the joined path.
    for (const std::string& p : fake.asked) EXPECT_EQ(p, Native("/srv/a.txt"));
  }
}

// A positive code such as 5 reaches the caller unchanged instead of becoming S_OK, and the output
// is still written: 1536 / 1024 = 1.5, cut to 1.0.
TEST(FileStatusSeamTest, SizeAndDatePassPositiveSuccessCodesOnAndLeaveOutputsOnFailure) {
  StatusFake fake;
  fake.stat_result = 5;
  fake.size = 1536;
  xeb::ScopedService<xeb::FileSystem> guard(fake);
  XEBUnicodeString path("/srv/a.prt");
  double size = -1.0;
  EXPECT_EQ(HalvexFileServices::GetFileSize(path, size), 5);
  EXPECT_EQ(size, 1.0);

  // The guard refers to this very fake, so the new result holds from the next call on. The size
  // stays at 1536, so a service that ignored the failure would overwrite 42.0 with 1.0.
  fake.stat_result = XEB_E_ACCESS_DENIED;
  size = 42.0;
  XEBUnicodeString date("before");
  EXPECT_EQ(HalvexFileServices::GetFileSize(path, size), XEB_E_ACCESS_DENIED);
  EXPECT_EQ(HalvexFileServices::GetFileDateOfCreation(path, date), XEB_E_ACCESS_DENIED);
  EXPECT_EQ(size, 42.0);
  EXPECT_EQ(Bytes(date), "before");

  // An empty path is refused before anything is asked.
  XEBUnicodeString empty;
  // Earlier calls have already been counted, so the check is that the number does not grow.
  const int asked = fake.stats;
  EXPECT_EQ(HalvexFileServices::GetFileSize(empty, size), E_INVALIDARG);
  EXPECT_EQ(HalvexFileServices::GetFileDateOfCreation(empty, date), E_INVALIDARG);
  EXPECT_EQ(fake.stats, asked);
  EXPECT_EQ(size, 42.0);
  EXPECT_EQ(Bytes(date), "before");
}

// The creation time travels from the wide status record to the clock, which turns it into date
// fields, and the service writes those as month/day/year hour:minute. 1709647620 is 5 March 2024,
// 14:07 UTC.
TEST(FileStatusSeamTest, CreationDateIsRenderedFromTheStatusCreationTime) {
  StatusFake fake;
  fake.stat_result = 3;
  fake.ctime = 1709647620;
  hfs_test::MarchClock clock;
  xeb::ScopedService<xeb::FileSystem> guard(fake);
  xeb::ScopedService<xeb::Clock> clock_guard(clock);
  XEBUnicodeString path("/srv/a.prt"), date("old text");
  EXPECT_EQ(HalvexFileServices::GetFileDateOfCreation(path, date), 3);
  EXPECT_EQ(Bytes(date), "03/05/24 14:07");
  // The clock renders the same date for any instant, so the text alone would not show which time
  // was passed; this does.
  EXPECT_EQ(clock.asked, 1709647620);
}

// The access code is returned as it came, while the flag also needs a path of more than one
// character. So "/" with S_OK gives S_OK and 0. Short and empty paths are still queried, once
// each.
TEST(FileStatusSeamTest, PathAvailability) {
  struct Case {
    const char* path;
    HRESULT access;
    unsigned char available;
  };
  const Case cases[] = {
      {"/srv/data", S_OK, 1},
      {"/srv/data", 7, 1},  // a positive code is passed on
      {"/srv/data", XEB_E_ACCESS_DENIED, 0},
      {"/", S_OK, 0},  // one character at most is never available
      {"x", 7, 0},
      {"", XEB_E_FILE_NOT_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.access));
    StatusFake fake;
    fake.read_result = c.access;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    XEBUnicodeString path(c.path);
    // Neither 0 nor 1, so the flag must be written in every row. Unlike size and date, this output
    // is set on failure too.
    unsigned char available = 9;
    EXPECT_EQ(HalvexFileServices::IsPathAvailable(path, available), c.access);
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(fake.access_modes, std::vector<int>{XEB_ACCESS_READ});
  }
}

TEST(FileStatusSeamTest, GuardedAccessQueryWithoutAPathObject) {
  // No fake is installed here: the null path goes to the platform function itself. The second
  // check makes sure the expected code is a failure at all.
  EXPECT_EQ(XEBFileAccess(nullptr, XEB_ACCESS_READ, 0), XEBConvertError(6, 7));
  EXPECT_LT(XEBConvertError(6, 7), 0);
}

// The catalogue text of a refused target.
struct RightsCatalog : xeb::CatalogWrapper {
  RightsCatalog() : CatalogWrapper(xeb::Default<xeb::Catalog>()) {}
  std::string catalog, key;
  // Keeps only the latest catalogue and key, and finds a text for any key.
  bool Lookup(const char* c, const char* k, std::string& text) override {
    catalog = c;
    key = k;
    text = "You may not write this file";
    return true;
  }
};

// S_OK means that no such file exists. An existing target gives E_FAIL whether it is writable or
// not, and only a read-only one also replaces the message. A caller therefore cannot tell from
// E_FAIL alone that a message was set.
TEST(FileStatusSeamTest, ValidateFileAccess) {
  struct Case {
    const char* what;
    HRESULT stat_result;
    HRESULT write;
    HRESULT result;
    const char* message;
  };
  const Case cases[] = {
      {"read-only target", S_OK, XEB_E_ACCESS_DENIED, E_FAIL, "You may not write this file"},
      {"writable target", S_OK, S_OK, E_FAIL, "untouched"},
      {"missing target", XEB_E_FILE_NOT_FOUND, XEB_E_ACCESS_DENIED, S_OK, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatusFake fake;
    fake.stat_result = c.stat_result;
    fake.write_result = c.write;
    RightsCatalog catalog;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    xeb::ScopedService<xeb::Catalog> catalog_guard(catalog);
    XEBUnicodeString folder("/srv"), name("a.txt"), message("untouched");
    EXPECT_EQ(HalvexFileServices::ValidateFileAccess(folder, name, message), c.result);
    EXPECT_EQ(Bytes(message), c.message);
    // Only the read-only row is expected to fetch a text, so only there are the catalogue name and
    // key compared.
    if (c.result == E_FAIL && std::string(c.message) != "untouched") {
      EXPECT_EQ(catalog.catalog, "XEBCopyAsNew");
      EXPECT_EQ(catalog.key, "InvalidRights");
    }
  }
}

// A file that stops counting as existing between the two queries.
struct VanishingFake : StatusFake {
  HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override {
    // The base call counts first, so stats is 1 during the first query, which gets the real
    // answer. Every later one reports the file as missing.
    const HRESULT hr = StatusFake::FileStat(path, record, flags);
    return stats == 1 ? hr : XEB_E_FILE_NOT_FOUND;
  }
};

// The first query finds a read-only file, so the message is fetched; the second finds nothing, and
// the result becomes E_INVALIDARG. The message stays set although the code is not E_FAIL.
TEST(FileStatusSeamTest, ValidateFileAccessGivesInvalidArgWhenTheFileVanishes) {
  VanishingFake fake;
  fake.write_result = XEB_E_ACCESS_DENIED;
  RightsCatalog catalog;
  xeb::ScopedService<xeb::FileSystem> guard(fake);
  xeb::ScopedService<xeb::Catalog> catalog_guard(catalog);
  XEBUnicodeString folder("/srv"), name("a.txt"), message;
  EXPECT_EQ(HalvexFileServices::ValidateFileAccess(folder, name, message), E_INVALIDARG);
  EXPECT_EQ(Bytes(message), "You may not write this file");
}

// The result tells whether the path has both a folder and a file name; the flag tells whether the
// file is there. A well-formed path to a missing file is thus S_OK with 0.
TEST(FileStatusSeamTest, FullFilePathNeedsAFolderAndAFileName) {
  struct Case {
    const char* path;
    HRESULT stat_result;
    HRESULT result;
    unsigned char exists;
  };
  const Case cases[] = {
      {"plan.txt", S_OK, E_FAIL, 0},    // no folder part
      {"/srv/data/", S_OK, E_FAIL, 0},  // no file-name part
      {"", S_OK, E_FAIL, 0},
      {"/srv/plan.txt", XEB_E_FILE_NOT_FOUND, S_OK, 0},  // well formed, missing
      {"/srv/plan.txt", S_OK, S_OK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StatusFake fake;
    fake.stat_result = c.stat_result;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    XEBUnicodeString path(c.path);
    unsigned char exists = 7;
    EXPECT_EQ(HalvexFileServices::IsFullFilePathAvailable(path, exists), c.result);
    EXPECT_EQ(exists, c.exists);
    // Malformed paths are refused before any query. Their rows have a status of S_OK, so asking
    // would have reported a file.
    EXPECT_EQ(fake.stats, c.result == S_OK ? 1 : 0);
  }
}

// The same services on real files.
class FileStatusTest : public ScratchTest {};

TEST_F(FileStatusTest, RealFilesAndFolders) {
  WriteFile(Native(root_ + "/plan.txt"), 10);
  XEBUnicodeString folder(root_.c_str()), file("plan.txt"), missing("none.txt");
  XEBUnicodeString sub("tmp");
  EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(folder, file), 1);
  EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(folder, missing), 0);
  EXPECT_EQ(HalvexFileServices::IsFileAlreadyExist(folder, sub), 0);  // a folder is no file
  XEBUnicodeString full(Native(root_ + "/plan.txt").c_str());
  unsigned char exists = 0;
  EXPECT_EQ(HalvexFileServices::IsFullFilePathAvailable(full, exists), S_OK);
  EXPECT_EQ(exists, 1);

  unsigned char available = 0;
  EXPECT_EQ(HalvexFileServices::IsPathAvailable(folder, available), S_OK);  // a readable folder
  EXPECT_EQ(available, 1);
  XEBUnicodeString gone(Native(root_ + "/gone").c_str());
  // The flag still holds 1 from the folder above, so the 0 below shows that a failure clears it.
  EXPECT_LT(HalvexFileServices::IsPathAvailable(gone, available), 0);
  EXPECT_EQ(available, 0);
  XEBUnicodeString root("/");
  EXPECT_EQ(HalvexFileServices::IsPathAvailable(root, available), S_OK);
  EXPECT_EQ(available, 0);
}

TEST_F(FileStatusTest, SizeIsCutToWholeKibibytes) {
  // Values on both sides of a boundary: 1023 bytes give 0, 1024 give 1, and 1048575 / 1024 is just
  // under 1024, so 1023. Rounding to nearest would fail for 1023, 1536 and 1048575.
  const std::pair<std::size_t, double> cases[] = {{0, 0.0},    {1023, 0.0}, {1024, 1.0},
                                                  {1536, 1.0}, {2048, 2.0}, {1048575, 1023.0}};
  for (const auto& [bytes, kib] : cases) {
    SCOPED_TRACE(bytes);
    const std::string path = Native(root_ + "/f") + std::to_string(bytes);
    WriteFile(path, bytes);
    XEBUnicodeString p(path.c_str());
    double size = -1.0;
    EXPECT_EQ(HalvexFileServices::GetFileSize(p, size), S_OK);
    EXPECT_EQ(size, kib);
  }
  XEBUnicodeString gone(Native(root_ + "/gone").c_str());
  XEBStat64 record{};
  // The expected code is taken from the platform's own query on the same missing path, so the test
  // does not fix which failure it is. Had that query succeeded, the comparison would mean nothing,
  // hence the assertion.
  const HRESULT expected = XEBFileStat64(&gone, &record, 1);
  ASSERT_LT(expected, 0);
  double size = 42.0;
  EXPECT_EQ(HalvexFileServices::GetFileSize(gone, size), expected);
  EXPECT_EQ(size, 42.0);
}

TEST_F(FileStatusTest, CreationDateOfARealFileIsRenderedFromTheMomentItWasMade) {
  // The clock renders every instant as 5 March 2024, 14:07 and keeps the
  // instant it was given: the file's creation, which lies between the two
  // readings of the system clock (give or take the file system's coarser
  // clock).
  const std::string path = Native(root_ + "/dated.txt");
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  WriteFile(path, 1);
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  hfs_test::MarchClock clock;
  xeb::ScopedService<xeb::Clock> clock_guard(clock);
  XEBUnicodeString p(path.c_str()), date;
  EXPECT_EQ(HalvexFileServices::GetFileDateOfCreation(p, date), S_OK);
  EXPECT_EQ(Bytes(date), "03/05/24 14:07");
  // With both readings at second 100, anything from 98 to 102 is accepted.
  EXPECT_GE(clock.asked, before - 2);
  EXPECT_LE(clock.asked, after + 2);
}

// The read-only state of the files in folder, and the refusal of a read-only
// target, as the caller sees them; each mismatch named.
struct ReadOnlyCase {
  const char* name;
  unsigned char read_only;
};

// Collects mismatches instead of using test expectations, because one caller runs it in a child
// process, whose recorded failures would not reach the parent. The files must already exist, with
// readable.txt read-only; an empty list means all is as expected.
std::vector<std::string> ReadOnlyMismatches(const std::string& root,
                                            const std::vector<ReadOnlyCase>& cases) {
  std::vector<std::string> wrong;
  XEBUnicodeString folder(root.c_str());
  for (const ReadOnlyCase& c : cases) {
    XEBUnicodeString name(c.name);
    if (HalvexFileServices::IsFileReadOnly(folder, name) != c.read_only) wrong.push_back(c.name);
  }
  XEBUnicodeString sub("tmp"), none("none.txt");
  if (HalvexFileServices::IsFileReadOnly(folder, sub) != 0) wrong.push_back("folder");
  if (HalvexFileServices::IsFileReadOnly(folder, none) != 0) wrong.push_back("missing file");
  // A read-only target is refused with the catalogue's message.
  XEBUnicodeString readable("readable.txt"), message("untouched");
  // The real catalogue answers here, so only a change of the message is checked, not its wording.
  if (HalvexFileServices::ValidateFileAccess(folder, readable, message) != E_FAIL) {
    wrong.push_back("refusal");
  }
  if (Bytes(message) == "untouched") wrong.push_back("refusal message");
  return wrong;
}

#if !defined(_WIN32)
// Permissions mean nothing to root: the checks run as "nobody" in a child.
TEST_F(FileStatusTest, ReadOnlyStateAsAnUnprivilegedUser) {
  struct Case {
    ReadOnlyCase expected;
    mode_t mode;
  };
  // 0444 lets others read but not write, hence 1. With 0000 the read query already fails, so
  // locked.txt does not count as read-only.
  const Case cases[] = {
      {{"readable.txt", 1}, 0444},  // may be read, not written
      {{"writable.txt", 0}, 0666},
      {{"locked.txt", 0}, 0000},  // neither read nor written
  };
  std::vector<ReadOnlyCase> expected;
  for (const Case& c : cases) {
    const std::string path = root_ + "/" + c.expected.name;
    WriteFile(path, 3);
    // Set explicitly, since the mode a new file gets depends on the umask.
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    expected.push_back(c.expected);
  }
  // Only the returned number comes back from the child; the names in wrong stay there, so they are
  // printed to stderr first.
  const int mismatches = hfs_test::RunAsNobody([&] {
    std::vector<std::string> wrong = ReadOnlyMismatches(root_, expected);
    XEBUnicodeString locked_path((root_ + "/locked.txt").c_str());
    unsigned char available = 1;
    // Needs both a failing code and a flag taken from 1 to 0.
    if (HalvexFileServices::IsPathAvailable(locked_path, available) >= 0 || available != 0) {
      wrong.push_back("locked path available");
    }
    for (const std::string& w : wrong) std::fprintf(stderr, "mismatch: %s\n", w.c_str());
    return static_cast<int>(wrong.size());
  });
  EXPECT_EQ(mismatches, 0) << "mismatches in the unprivileged child";
}
#else
// The read-only attribute makes a file read-only for everyone; the runtime's
// write-access test refuses it also under Wine, where the superuser could
// still open it for writing. Windows has no file that may not even be read
// without access-control lists, which Wine does not keep.
TEST_F(FileStatusTest, ReadOnlyAttributeMakesAFileReadOnly) {
  const std::vector<ReadOnlyCase> cases = {{"readable.txt", 1}, {"writable.txt", 0}};
  for (const ReadOnlyCase& c : cases) {
    const std::string path = root_ + "\\" + c.name;
    WriteFile(path, 3);
    // The attribute comes after the content, because a read-only file could no longer be opened
    // for writing.
    if (c.read_only != 0) {
      const std::wstring wide = files_test::FsPath(path).wstring();
      ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    }
  }
  // No child process is needed: the attribute binds the current user as well.
  EXPECT_EQ(ReadOnlyMismatches(root_, cases), std::vector<std::string>{});
}
#endif

}  // namespace
