// What only Windows has: a lone surrogate in a name, a tree deeper than the
// stack allows, a drive without its backslash.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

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

}  // namespace
}  // namespace fs_test
