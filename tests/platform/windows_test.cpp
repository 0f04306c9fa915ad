// The Windows meanings of the platform's file-system services: attributes,
// the short status record's 2 GiB limit, backslash paths, removal that never
// follows a junction or symbolic link, and names that are not valid UTF-16.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "platform/XEBUnicodeString.h"
#include "support/Wine.h"

namespace {

// Each code is 0x80070000 plus a Win32 error number: 2 for a missing file, 5 for refused access
// and 0x7A (122) for a buffer that is too small.
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002L);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005L);
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007AL);

// Copies the units one for one, without any conversion, so a lone surrogate reaches the code under
// test unchanged.
XEBUnicodeString Path(const std::wstring& wide) {
  return XEBUnicodeString::FromUtf16(std::u16string(wide.begin(), wide.end()));
}

// Asks about the path itself: a link counts as present even when its target is gone. Any failure
// to read the attributes counts as absent, whatever the error.
bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Takes the name of the Win32 function, which is why the call below needs its leading "::". The
// terminating NUL is not written, so the default text makes a file of one byte.
void WriteFile(const std::wstring& path, const char* text = "x") {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // A fatal assertion needs a function returning void, and it leaves only this helper; the calling
  // test runs on.
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create a test file, error " << GetLastError();
  DWORD written = 0;
  ::WriteFile(h, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  CloseHandle(h);
}

// Adds the one bit to those already set, so a folder or file keeps its other attributes.
void MakeReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY));
}

// Removes a test tree with plain Win32 calls, whatever the code under test
// left behind, links as links.
void Scrub(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing path is no error, which lets SetUp call this before the test folder has ever been
  // made.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Must come before the deletion, since Windows refuses to delete a file or folder while it is
  // read-only.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL | (attributes & FILE_ATTRIBUTE_DIRECTORY));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DeleteFileW(path.c_str());
    return;
  }
  // A link is not entered: its listing would be the target's, and the recursion would delete files
  // outside the tree.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        // Following "." would recurse into the same folder without end, and ".." would climb out
        // of the tree.
        if (name != L"." && name != L"..") Scrub(path + L"\\" + name);
      } while (FindNextFileW(search, &found));
      // An open search keeps the folder in use, so it is closed before the folder is removed.
      FindClose(search);
    }
  }
  // Takes only an empty folder, hence the contents first. On a junction or directory symbolic link
  // it removes the link and leaves the target.
  RemoveDirectoryW(path.c_str());
}

// A fresh folder under the temporary directory for each test.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  // Process id and test name together keep runs going on side by side apart. The scrub clears what
  // an earlier process with the same id may have left, as CreateDirectoryW fails on an existing
  // folder.
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // GetTempPathW ends its answer in a backslash, so the name is appended directly. Process 1234
    // running OpeningAMissingFolderFails gets "hfs-win-1234-OpeningAMissingFolderFails".
    root_ = std::wstring(temp) + L"hfs-win-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::wstring(info->name(), info->name() + std::strlen(info->name()));
    Scrub(root_);
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr)) << GetLastError();
  }
  // Runs after a failed assertion too. If SetUp stopped before naming the folder, root_ is empty
  // and the scrub finds nothing to do.
  void TearDown() override { Scrub(root_); }

  std::wstring At(const std::wstring& relative) const { return root_ + L"\\" + relative; }

  xeb::FileSystem& fs() { return xeb::Current<xeb::FileSystem>(); }

  std::wstring root_;
};

TEST_F(WindowsFileSystemTest, TheReadOnlyAttributeRefusesWriteAccess) {
  const std::wstring file = At(L"plan.txt");
  WriteFile(file);
  // Write access is granted first, so the refusal two lines on can come only from the attribute
  // set in between.
  EXPECT_EQ(fs().FileAccess(Path(file), XEB_ACCESS_WRITE, 0), S_OK);
  MakeReadOnly(file);
  EXPECT_EQ(fs().FileAccess(Path(file), XEB_ACCESS_WRITE, 0), kAccessDenied);
  EXPECT_EQ(fs().FileAccess(Path(file), XEB_ACCESS_READ, 0), S_OK);
  // A combined request fails as soon as one of its parts does, although reading alone was just
  // granted.
  EXPECT_EQ(fs().FileAccess(Path(file), XEB_ACCESS_READ | XEB_ACCESS_WRITE, 0), kAccessDenied);
  EXPECT_EQ(fs().FileAccess(Path(At(L"missing.txt")), XEB_ACCESS_READ, 0), kFileNotFound);
  // The same read succeeded with a last argument of 0, so E_INVALIDARG here is about the 1 alone.
  EXPECT_EQ(fs().FileAccess(Path(file), XEB_ACCESS_READ, 1), E_INVALIDARG);
}

TEST_F(WindowsFileSystemTest, TheShortRecordRefusesFilesOfTwoGibibytesOrMore) {
  struct Case {
    const wchar_t* name;
    std::int64_t size;
    HRESULT short_result;
  };
  // The first size, 2147483647, is the largest a signed 32-bit st_size holds, and the second is
  // one more. The third is 4 GiB plus 5: cut to 32 bits it would read as 5, a plausible small
  // file, so a check for negative sizes alone would miss it.
  const Case cases[] = {
      {L"under.bin", 0x7FFFFFFFLL, S_OK},
      {L"at.bin", 0x80000000LL, XEB_E_BUFFER_OVERFLOW},
      {L"over.bin", 0x100000005LL, XEB_E_BUFFER_OVERFLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size);
    const std::wstring file = At(c.name);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // Sparse files take almost no disk space at these lengths. The result is ignored, because the
    // step that sets the size decides whether the case can run.
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = c.size;
    // Moving the pointer past the end changes nothing on disk; SetEndOfFile then makes that
    // position the file's length.
    const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    // The handle was opened without sharing, so it is closed before the services look at the file.
    CloseHandle(h);
    // Skipping returns from the whole test, so the larger sizes are not tried either. TearDown
    // removes the file.
    if (!sized) GTEST_SKIP() << "this file system cannot hold a sparse file of " << c.size;

    struct stat record {};
    EXPECT_EQ(fs().FileStat(Path(file), record, 1), c.short_result);
    // The size is compared only on success; a refused call promises nothing here about the record.
    if (c.short_result == S_OK) {
      EXPECT_EQ(static_cast<std::int64_t>(record.st_size), c.size);
    }
    XEBStat64 record64{};
    // The 64-bit record has to succeed for all three sizes, which shows that the refusal above
    // belongs to the short record and not to the file.
    ASSERT_EQ(fs().FileStat64(Path(file), record64, 1), S_OK);
    EXPECT_EQ(record64.st_size, c.size);
    EXPECT_NE(record64.st_mode & _S_IFREG, 0);
    // Something is there, whatever its size.
    EXPECT_EQ(fs().GetFileInfo(Path(file), record), 0);
    DeleteFileW(file.c_str());
  }
}

TEST_F(WindowsFileSystemTest, StatusOfAFolderIgnoresTrailingSeparators) {
  ASSERT_TRUE(CreateDirectoryW(At(L"sub").c_str(), nullptr));
  // A drive root is the one folder whose backslash cannot be trimmed: "C:\" is the root, while
  // "C:" means the current folder of that drive.
  wchar_t drive[4] = {root_[0], L':', L'\\', L'\0'};
  const std::wstring paths[] = {At(L"sub"), At(L"sub\\"), At(L"sub\\\\"), At(L"sub/"), drive};
  for (const std::wstring& path : paths) {
    SCOPED_TRACE(Path(path).ConvertToChar());
    struct stat record {};
    ASSERT_EQ(fs().FileStat(Path(path), record, 1), S_OK);
    EXPECT_NE(record.st_mode & _S_IFDIR, 0);
    XEBStat64 record64{};
    EXPECT_EQ(fs().FileStat64(Path(path), record64, 1), S_OK);
    EXPECT_EQ(fs().GetFileInfo(Path(path), record), 0);
  }
  struct stat record {};
  // Trimming the separator must not hide that the folder is missing.
  EXPECT_EQ(fs().FileStat(Path(At(L"none\\")), record, 1), kFileNotFound);
  // GetFileInfo answers 0 or -1 instead of an HRESULT.
  EXPECT_EQ(fs().GetFileInfo(Path(At(L"none")), record), -1);
}

TEST_F(WindowsFileSystemTest, TheTemporaryDirectoryEndsInABackslash) {
  // The service hands back a new string through this pointer, and the caller deletes it.
  XEBUnicodeString* temp = nullptr;
  ASSERT_EQ(fs().GetTempDirectory(temp), S_OK);
  ASSERT_NE(temp, nullptr);
  const std::u16string units = temp->Utf16();
  // Fatal, because back() on an empty string is undefined.
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units.back(), u'\\');
  struct stat record {};
  EXPECT_EQ(fs().FileStat(*temp, record, 1), S_OK);
  EXPECT_NE(record.st_mode & _S_IFDIR, 0);
  delete temp;
}

TEST_F(WindowsFileSystemTest, ATemporaryDirectoryFromTheEnvironmentGetsItsBackslash) {
  wchar_t saved[MAX_PATH + 1] = {};
  // A length of 0 is taken below as "was not set", and the variable is then removed again instead
  // of being left with an empty value.
  const DWORD saved_length = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1);
  // With and without a trailing backslash, the answer must end in exactly one: it is added to the
  // first value and not doubled on the second.
  for (const std::wstring& tmp : {root_, root_ + L"\\"}) {
    SCOPED_TRACE(Path(tmp).ConvertToChar());
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", tmp.c_str()));
    XEBUnicodeString* temp = nullptr;
    ASSERT_EQ(fs().GetTempDirectory(temp), S_OK);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->Utf16() == Path(root_ + L"\\").Utf16()) << temp->ConvertToChar();
    delete temp;
  }
  SetEnvironmentVariableW(L"TMP", saved_length > 0 ? saved : nullptr);
}

TEST_F(WindowsFileSystemTest, CreatingAFolderTwiceSaysItExists) {
  const XEBUnicodeString folder = Path(At(L"new"));
  EXPECT_EQ(fs().MakeDirectory(folder, 0), S_OK);
  EXPECT_TRUE(Exists(At(L"new")));
  // The low part, 0xB7 (183), is ERROR_ALREADY_EXISTS. A second call is thus told apart from a
  // first one and is not a silent success.
  EXPECT_EQ(fs().MakeDirectory(folder, 0), static_cast<HRESULT>(0x800700B7L));
  // Missing parents are not created. Any failure code will do here.
  EXPECT_LT(fs().MakeDirectory(Path(At(L"no\\parent")), 0), 0);
}

TEST_F(WindowsFileSystemTest, RecursiveRemovalClearsReadOnlyAttributes) {
  const std::wstring tree = At(L"tree");
  ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((tree + L"\\inner").c_str(), nullptr));
  WriteFile(tree + L"\\top.txt");
  WriteFile(tree + L"\\inner\\locked.txt");
  // Read-only is set at three places, a file at the top, a file one level down and the folder
  // holding it, so clearing it only at the root or only on files would not be enough.
  MakeReadOnly(tree + L"\\top.txt");
  MakeReadOnly(tree + L"\\inner\\locked.txt");
  MakeReadOnly(tree + L"\\inner");
  EXPECT_EQ(fs().RemoveDirectoryR(Path(tree + L"\\")), S_OK);
  EXPECT_FALSE(Exists(tree));
  // Removing what is already gone is reported, not passed over as success.
  EXPECT_EQ(fs().RemoveDirectoryR(Path(tree)), kFileNotFound);
}

TEST_F(WindowsFileSystemTest, RemovalRefusesAFileWhereAFolderIsExpected) {
  constexpr HRESULT kNotAFolder = static_cast<HRESULT>(0x8007010BL);  // ERROR_DIRECTORY
  WriteFile(At(L"plain.txt"));
  EXPECT_EQ(fs().RemoveDirectoryR(Path(At(L"plain.txt"))), kNotAFolder);
  EXPECT_EQ(fs().RemoveDirectoryBeneath(Path(root_), Path(L"plain.txt")), kNotAFolder);
  // Here the file stands in the middle of the path. The answer is still "not a folder", not "not
  // found".
  EXPECT_EQ(fs().RemoveDirectoryBeneath(Path(root_), Path(L"plain.txt\\below")), kNotAFolder);
  EXPECT_TRUE(Exists(At(L"plain.txt")));
}

// Links into a folder outside the tree: a junction and a directory symbolic
// link, each made only when this system can.
class LinkTest : public WindowsFileSystemTest {
 protected:
  void SetUp() override {
    WindowsFileSystemTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so its failure has to
    // be checked before root_ is used.
    if (HasFatalFailure()) return;
    // Lies beside the trees the tests remove but still under root_, so TearDown clears it as well.
    outside_ = At(L"outside");
    ASSERT_TRUE(CreateDirectoryW(outside_.c_str(), nullptr));
    // This file is the witness: IsLinkTo looks for it through a new link, and the removal test
    // checks that it survives.
    WriteFile(outside_ + L"\\keep.txt");
  }

  // Makes a junction at link to target; false with the reason when it cannot.
  static bool MakeJunction(const std::wstring& link, const std::wstring& target, std::string& why) {
    // A junction is an ordinary empty folder that is given reparse data, so the folder comes
    // first. Each later failure removes it again.
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
      why = "cannot create the junction's folder";
      return false;
    }
    // Backup semantics are needed to open a folder at all, and the reparse flag opens the folder
    // itself instead of anything it may lead to.
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      why = "cannot open the junction's folder";
      RemoveDirectoryW(link.c_str());
      return false;
    }
    // A mount-point reparse buffer: the substitute name "\??\C:\..." and an
    // empty print name, each NUL-terminated.
    const std::wstring substitute = L"\\??\\" + target;
    // Holds the tag, two header words, four name words, and the path with two terminators. For the
    // target "C:\t" the substitute name has 8 units, so the size is 4 + 4 + 8 + 20 = 36 bytes. The
    // vector starts zeroed, which supplies both NULs.
    std::vector<char> buffer(sizeof(DWORD) + 2 * sizeof(WORD) + 4 * sizeof(WORD) +
                             (substitute.size() + 2) * sizeof(wchar_t));
    auto* words = reinterpret_cast<WORD*>(buffer.data() + sizeof(DWORD));
    const auto substitute_bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    *reinterpret_cast<DWORD*>(buffer.data()) = IO_REPARSE_TAG_MOUNT_POINT;
    // Counts only what follows the 8-byte header: 28 of the 36 bytes in the example.
    words[0] = static_cast<WORD>(buffer.size() - sizeof(DWORD) - 2 * sizeof(WORD));  // data length
    words[1] = 0;                                                                    // reserved
    words[2] = 0;                                                      // substitute name offset
    words[3] = substitute_bytes;                                       // substitute name length
    // Name offsets count from the start of the path area at words[6]. In the example the
    // substitute name takes 16 bytes and its NUL 2, so the empty print name begins at 18.
    words[4] = static_cast<WORD>(substitute_bytes + sizeof(wchar_t));  // print name offset
    words[5] = 0;                                                      // print name length
    std::memcpy(&words[6], substitute.c_str(), substitute.size() * sizeof(wchar_t));
    DWORD returned = 0;
    const BOOL made =
        DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    CloseHandle(h);
    if (!made) {
      why = "FSCTL_SET_REPARSE_POINT failed with error " + std::to_string(GetLastError());
      RemoveDirectoryW(link.c_str());
      return false;
    }
    // A successful call is not taken as proof; the link must also be seen to work.
    return IsLinkTo(link, target, why);
  }

  static bool MakeSymbolicLink(const std::wstring& link, const std::wstring& target,
                               std::string& why) {
    // The directory flag is needed because the target is a folder. The other flag lets an account
    // without the privilege make links where developer mode is on.
    if (!CreateSymbolicLinkW(
            link.c_str(), target.c_str(),
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
      why = "CreateSymbolicLinkW failed with error " + std::to_string(GetLastError());
      return false;
    }
    return IsLinkTo(link, target, why);
  }

  // The link must show as a reparse point and lead to the target's content.
  static bool IsLinkTo(const std::wstring& link, const std::wstring& target, std::string& why) {
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      why = "reported as made, but nothing is there (Wine's CreateSymbolicLinkW does nothing)";
      return false;
    }
    // Finding keep.txt through the link shows that it is followed; finding it at the target shows
    // that the target is whole.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || !Exists(link + L"\\keep.txt") ||
        !Exists(target + L"\\keep.txt")) {
      why = "made, but it does not show as a reparse point leading to its target";
      return false;
    }
    return true;
  }

  std::wstring outside_;
};

TEST_F(LinkTest, RecursiveRemovalRemovesLinksAndKeepsTheirTargets) {
  struct Case {
    const char* kind;
    // Both makers are static members, so a plain function pointer can hold either one.
    bool (*make)(const std::wstring&, const std::wstring&, std::string&);
  };
  const Case cases[] = {{"junction", &LinkTest::MakeJunction},
                        {"symbolic link", &LinkTest::MakeSymbolicLink}};
  int tried = 0;
  std::string reasons;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::wstring tree = At(L"tree");
    ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
    WriteFile(tree + L"\\own.txt");
    std::string why;
    if (!c.make(tree + L"\\link", outside_, why)) {
      reasons += std::string(c.kind) + ": " + why + "; ";
      // The next kind creates the same folder again, which would fail if this one stayed.
      Scrub(tree);
      continue;
    }
    ++tried;
    // The path itself a link: refused, nothing removed anywhere.
    EXPECT_EQ(fs().RemoveDirectoryR(Path(tree + L"\\link")), kAccessDenied);
    EXPECT_TRUE(Exists(tree + L"\\link"));
    // A link beneath the base: refused too.
    EXPECT_EQ(fs().RemoveDirectoryBeneath(Path(root_), Path(L"tree\\link")), kAccessDenied);
    EXPECT_TRUE(Exists(outside_ + L"\\keep.txt"));
    // Inside the tree: the link goes as itself, its target stays whole.
    EXPECT_EQ(fs().RemoveDirectoryR(Path(tree)), S_OK);
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(outside_ + L"\\keep.txt"));
    // Does nothing when the removal worked. After a failed expectation it clears the way for the
    // next kind.
    Scrub(tree);
  }
  // One kind of link is enough for the test to count; it is skipped only when neither could be
  // made.
  if (tried == 0) GTEST_SKIP() << "no link can be made here: " << reasons;
}

// Status with flags 0 describes a link itself (the type bits of POSIX's
// S_IFLNK, the link's own size), with flags 1 what it leads to. A plain folder
// and a plain file are the same either way.
TEST_F(LinkTest, StatusDescribesALinkItselfOnlyWhenAskedTo) {
  // The whole type field is compared, because single bits mislead: 0xA000 & _S_IFREG (0x8000) is
  // not zero, so a link would pass for a regular file.
  constexpr unsigned kTypeBits = 0xF000, kLinkType = 0xA000;
  const std::wstring plain_file = outside_ + L"\\keep.txt";
  for (const std::wstring& plain : {outside_, plain_file}) {
    SCOPED_TRACE(Path(plain).ConvertToChar());
    XEBStat64 itself{}, followed{};
    ASSERT_EQ(fs().FileStat64(Path(plain), itself, 0), S_OK);
    ASSERT_EQ(fs().FileStat64(Path(plain), followed, 1), S_OK);
    EXPECT_EQ(itself.st_mode, followed.st_mode);
    EXPECT_EQ(itself.st_size, followed.st_size);
    EXPECT_NE(itself.st_mode & (plain == outside_ ? _S_IFDIR : _S_IFREG), 0);
  }
  struct Case {
    const char* kind;
    bool (*make)(const std::wstring&, const std::wstring&, std::string&);
  };
  const Case cases[] = {{"junction", &LinkTest::MakeJunction},
                        {"symbolic link", &LinkTest::MakeSymbolicLink}};
  int tried = 0;
  std::string reasons;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::wstring link = At(L"link");
    std::string why;
    if (!c.make(link, outside_, why)) {
      reasons += std::string(c.kind) + ": " + why + "; ";
      Scrub(link);
      continue;
    }
    ++tried;
    struct stat itself {
    }, followed{};
    ASSERT_EQ(fs().FileStat(Path(link), itself, 0), S_OK);
    EXPECT_EQ(itself.st_mode & kTypeBits, kLinkType);
    ASSERT_EQ(fs().FileStat(Path(link), followed, 1), S_OK);
    EXPECT_EQ(followed.st_mode & kTypeBits, static_cast<unsigned>(_S_IFDIR));
    XEBStat64 itself64{};
    // A trailing backslash does not turn the question to the target: with flags 0 the link is
    // still what is described.
    ASSERT_EQ(fs().FileStat64(Path(link + L"\\"), itself64, 0), S_OK);
    EXPECT_EQ(itself64.st_mode & kTypeBits, kLinkType);
    EXPECT_EQ(fs().GetFileInfo(Path(link), itself), 0);
    // Removes the link alone, so outside_ is intact for the next kind.
    Scrub(link);
  }
  if (tried == 0) GTEST_SKIP() << "no link can be made here: " << reasons;
}

TEST_F(WindowsFileSystemTest, RemovalBeneathABaseTakesOnlyPlainComponents) {
  ASSERT_TRUE(CreateDirectoryW(At(L"a").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(At(L"a\\b").c_str(), nullptr));
  WriteFile(At(L"a\\b\\c.txt"));
  // Empty, trailing, leading and doubled separators, "." and ".." are all refused, even where the
  // path would end up inside the base again, as "a\..\a" does.
  const wchar_t* bad[] = {L"",     L"a\\", L"\\a",      L"a\\\\b", L".",
                          L"a\\.", L"..",  L"a\\..\\a", L"a/../a"};
  for (const wchar_t* relative : bad) {
    SCOPED_TRACE(Path(relative).ConvertToChar());
    EXPECT_EQ(fs().RemoveDirectoryBeneath(Path(root_), Path(relative)), E_INVALIDARG);
  }
  EXPECT_TRUE(Exists(At(L"a\\b\\c.txt")));
  EXPECT_EQ(fs().RemoveDirectoryBeneath(Path(root_), Path(L"a\\missing")), kFileNotFound);
  // A forward slash separates components too, and a base ending in a backslash is accepted. The
  // folder still holds c.txt, so the removal is recursive.
  EXPECT_EQ(fs().RemoveDirectoryBeneath(Path(root_ + L"\\"), Path(L"a/b")), S_OK);
  EXPECT_FALSE(Exists(At(L"a\\b")));
  EXPECT_TRUE(Exists(At(L"a")));
}

// Reads every name of the folder at path.
std::vector<std::string> List(xeb::FileSystem& fs, const std::string& path) {
  std::vector<std::string> names;
  XEBDirectory dir;
  EXPECT_EQ(fs.OpenDirectory(path.c_str(), dir), S_OK);
  // The expectation above does not stop the function, so a folder that failed to open ends here
  // with an empty list.
  if (dir.impl == nullptr) return names;
  char buffer[XEB_DIR_NAME_BUFFER_SIZE];
  for (int end = 0;;) {
    const HRESULT hr = fs.ReadDirectory(dir, buffer, sizeof buffer, end);
    EXPECT_EQ(hr, S_OK);
    // At the end no name is taken from the buffer. Stopping on failure as well keeps a read that
    // goes on failing from looping forever.
    if (FAILED(hr) || end != 0) break;
    names.emplace_back(buffer);
  }
  EXPECT_EQ(fs.CloseDirectory(dir), S_OK);
  return names;
}

// Searches the whole list, so the tests do not depend on the order in which a file system lists
// its names.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

TEST_F(WindowsFileSystemTest, ALoneSurrogateInANameListsAsWtf8AndComesBack) {
  const std::wstring name = {L'a', static_cast<wchar_t>(0xD800), L'b'};
  HANDLE h = CreateFileW(At(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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
  WriteFile(At(L"\u00e9t\u00e9.txt"));
  const std::vector<std::string> names = List(fs(), Path(root_).ConvertToChar());
  EXPECT_TRUE(Contains(names, "."));
  EXPECT_TRUE(Contains(names, ".."));
  EXPECT_TRUE(Contains(names, "\xC3\xA9t\xC3\xA9.txt"));
  // U+D800 encoded like any three-byte character gives ED A0 80. The literal is split because
  // "\x80b" would be read as one longer hexadecimal escape.
  ASSERT_TRUE(Contains(names,
                       "a\xED\xA0\x80"
                       "b"));
  // The listed name, handed back in, names the same file.
  const XEBUnicodeString back((Path(root_).ConvertToChar() + std::string("\\a\xED\xA0\x80"
                                                                         "b"))
                                  .c_str());
  EXPECT_TRUE(back.Utf16() == Path(At(name)).Utf16());
  struct stat record {};
  EXPECT_EQ(fs().FileStat(back, record, 1), S_OK);
  // The one byte written above identifies the file that was found.
  EXPECT_EQ(record.st_size, 1);
}

TEST_F(WindowsFileSystemTest, AReadNeverWritesPastTheBuffer) {
  // 85 units of U+20AC: 255 UTF-8 bytes, a name that every file system
  // here can hold (Wine's host names are at most 255 bytes).
  const std::wstring long_name(85, L'\u20AC');
  WriteFile(At(long_name));
  const std::string folder = Path(root_).ConvertToChar();
  XEBDirectory dir;
  ASSERT_EQ(fs().OpenDirectory(folder.c_str(), dir), S_OK);
  // Larger than the size passed to the service, so that bytes 255 to 299 can show an overrun.
  char buffer[300];
  constexpr std::size_t kGiven = 255;  // one byte short of the name and its NUL
  std::memset(buffer, '#', sizeof buffer);
  int refused = 0;
  int listed = 0;
  for (int end = 0;;) {
    const HRESULT hr = fs().ReadDirectory(dir, buffer, kGiven, end);
    // A refused name is passed over and the next call moves on to the following entry; otherwise
    // this loop would not end.
    if (hr == kInsufficientBuffer) {
      ++refused;
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    if (end != 0) break;
    ++listed;
  }
  EXPECT_EQ(fs().CloseDirectory(dir), S_OK);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(listed, 2);  // "." and ".."
  for (std::size_t i = kGiven; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
  // With a buffer of full size the same name is listed, so the refusal was due to the size alone.
  EXPECT_TRUE(Contains(List(fs(), folder), Path(long_name).ConvertToChar()));
}

TEST_F(WindowsFileSystemTest, ADriveWithoutBackslashListsItsCurrentFolder) {
  WriteFile(At(L"here.txt"));
  wchar_t previous[MAX_PATH + 1] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(root_.c_str()));
  const std::string drive = {static_cast<char>(root_[0]), ':'};
  const std::vector<std::string> names = List(fs(), drive);
  // The current folder belongs to the whole process, and Windows will not remove a folder while it
  // is current, so it is put back before TearDown.
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(Contains(names, "here.txt"));
}

TEST_F(WindowsFileSystemTest, OpeningAMissingFolderFails) {
  XEBDirectory dir;
  EXPECT_LT(fs().OpenDirectory(Path(At(L"none")).ConvertToChar(), dir), 0);
  // List relies on this null to tell that there is nothing to read or close.
  EXPECT_EQ(dir.impl, nullptr);
}

TEST(WindowsEnvironmentTest, ValuesComeAsUtf8AndStayValid) {
  ASSERT_EQ(_wputenv_s(L"HFS_WINDOWS_TEST", L"\u00e9\u20ac"), 0);
  const char* first = xeb::Current<xeb::Environment>().GetEnv("HFS_WINDOWS_TEST");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "\xC3\xA9\xE2\x82\xAC");
  ASSERT_EQ(_wputenv_s(L"HFS_WINDOWS_TEST", L"other"), 0);
  EXPECT_STREQ(xeb::Current<xeb::Environment>().GetEnv("HFS_WINDOWS_TEST"), "other");
  EXPECT_STREQ(first, "\xC3\xA9\xE2\x82\xAC");  // text handed out earlier stays
  // An empty value removes the variable in the Microsoft runtime, so the answer is null and not an
  // empty string.
  ASSERT_EQ(_wputenv_s(L"HFS_WINDOWS_TEST", L""), 0);
  EXPECT_EQ(xeb::Current<xeb::Environment>().GetEnv("HFS_WINDOWS_TEST"), nullptr);
}

TEST(WindowsClockTest, LocalTimeOfTheRuntimesRange) {
  std::tm local{};
  ASSERT_TRUE(xeb::Default<xeb::Clock>().ToLocalTime(946728000, local));  // 2000-01-01 12:00 UTC
  // tm_year counts from 1900 and tm_mon from 0. Noon UTC is still 1 January locally from twelve
  // hours behind to just under twelve ahead.
  EXPECT_EQ(local.tm_year, 100);
  EXPECT_EQ(local.tm_mon, 0);
  EXPECT_EQ(local.tm_mday, 1);
  // Past the year 3000 the runtime has no answer, and none is made up.
  EXPECT_FALSE(xeb::Default<xeb::Clock>().ToLocalTime(std::int64_t{1} << 40, local));
}

TEST(WindowsIdentifiersTest, EachDrawIsNew) {
  std::uint8_t a[16] = {};
  std::uint8_t b[16] = {};
  ASSERT_TRUE(xeb::Default<xeb::Identifiers>().RandomBytes(a));
  ASSERT_TRUE(xeb::Default<xeb::Identifiers>().RandomBytes(b));
  // Two honest 16-byte draws agree by chance once in 2^128, so equal buffers mean a repeated or
  // unfilled result.
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

}  // namespace
