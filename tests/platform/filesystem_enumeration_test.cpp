// Directory enumeration on real folders: every name byte for byte, never past
// the buffer, a large folder and its end, refused arguments.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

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

}  // namespace
}  // namespace fs_test
