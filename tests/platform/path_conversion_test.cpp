// Paths on their way to the operating system: a NUL anywhere stops a path
// before any system call; the conversion needs no heap for ordinary paths
// and leaves the caller's text alone; on Windows a long absolute path goes in
// its long form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "platform/XEBUnicodeString.h"
#include "support/AllocationCount.h"
#include "support/ScopedTempDir.h"

#if defined(_WIN32)
#include <windows.h>

#include "windows/WidePath.h"
#endif

namespace fs = std::filesystem;

namespace {

XEBUnicodeString Text(const fs::path& path) {
  const std::u16string units = path.u16string();
  return XEBUnicodeString::FromUtf16(units);
}

// path with a NUL put in at index at (the end when at is npos), then tail.
XEBUnicodeString WithNul(const XEBUnicodeString& path, std::size_t at, const std::u16string& tail) {
  std::u16string units(path.Utf16());
  units.insert(at == std::u16string::npos ? units.size() : at, 1, u'\0');
  return XEBUnicodeString::FromUtf16(units + tail);
}

// A file system that records every call reaching the system: a path refused
// for its NUL must never get there.
struct CountingFileSystem : xeb::FileSystemWrapper {
  CountingFileSystem() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}
  int opens = 0;
  std::string opened;
  HRESULT OpenDirectory(const char* path, XEBDirectory& dir) override {
    ++opens;
    opened = path;
    return FileSystemWrapper::OpenDirectory(path, dir);
  }
};

class PathConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    fs::create_directories(dir_.path() / "secret");
    std::ofstream(dir_.path() / "secret" / "plan.txt") << "x";
    std::ofstream(dir_.path() / "file") << "x";
  }
  XEBUnicodeString At(const char* relative) const { return Text(dir_.path() / relative); }

  hfs_test::ScopedTempDir dir_;
};

// Each platform call that takes a path, with the NUL at the front, inside and
// at the end: E_INVALIDARG (-1 for GetFileInfo) and nothing done, where the
// part in front of the NUL names something real that the call would act on.
TEST_F(PathConversionTest, ANulAnywhereStopsThePathBeforeTheSystem) {
  const XEBUnicodeString secret = At("secret");
  const XEBUnicodeString made = At("made");
  const std::size_t inside = secret.Utf16().size() - 3;  // "sec" NUL "ret"
  struct Where {
    const char* label;
    std::size_t at;
    std::u16string tail;
  };
  const Where wheres[] = {{"at the front", 0, u""},
                          {"inside", inside, u""},
                          {"at the end", std::u16string::npos, u""},
                          {"then /../file", std::u16string::npos, u"/../file"}};
  struct Call {
    const char* name;
    std::function<HRESULT(const XEBUnicodeString& cut, const XEBUnicodeString& made_cut)> call;
  };
  const Call calls[] = {
      {"XEBFileStat",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         XEBUnicodeString path = cut;
         struct stat record {};
         return XEBFileStat(&path, &record, 1);
       }},
      {"XEBFileStat, the link itself",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         XEBUnicodeString path = cut;
         struct stat record {};
         return XEBFileStat(&path, &record, 0);
       }},
      {"XEBFileStat64",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         XEBUnicodeString path = cut;
         XEBStat64 record{};
         return XEBFileStat64(&path, &record, 1);
       }},
      {"XEBGetFileInfo",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         struct stat record {};
         return XEBGetFileInfo(cut, &record) == -1 ? E_INVALIDARG : S_OK;
       }},
      {"_XEBFileAccess",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         return _XEBFileAccess(cut, XEB_ACCESS_READ, 0);
       }},
      {"_XEBCreateDirectory",
       [](const XEBUnicodeString&, const XEBUnicodeString& made_cut) {
         return _XEBCreateDirectory(made_cut);
       }},
      {"XEBRemoveDirectoryR",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         XEBUnicodeString path = cut;
         return XEBRemoveDirectoryR(&path);
       }},
      {"XEBRemoveDirectoryBeneath, the base",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         return XEBRemoveDirectoryBeneath(cut, "plan.txt");
       }},
      {"XEBOpenDirectory",
       [](const XEBUnicodeString& cut, const XEBUnicodeString&) {
         XEBDirectory dir;
         const HRESULT hr = XEBOpenDirectory(cut, &dir);
         if (SUCCEEDED(hr)) XEBCloseDirectory(&dir);
         return hr;
       }},
  };
  for (const Where& where : wheres) {
    for (const Call& call : calls) {
      SCOPED_TRACE(std::string(call.name) + ", NUL " + where.label);
      CountingFileSystem counting;
      const xeb::ScopedService<xeb::FileSystem> installed(counting);
      const std::size_t made_at = where.at == inside ? made.Utf16().size() - 2 : where.at;
      EXPECT_EQ(
          call.call(WithNul(secret, where.at, where.tail), WithNul(made, made_at, where.tail)),
          E_INVALIDARG);
      EXPECT_EQ(counting.opens, 0) << counting.opened;
      EXPECT_TRUE(fs::exists(dir_.path() / "secret" / "plan.txt"));
      EXPECT_FALSE(fs::exists(dir_.path() / "made"));
      EXPECT_FALSE(fs::exists(dir_.path() / "ma"));
    }
  }
  // The relative part of a removal beneath a base is a path too.
  EXPECT_EQ(XEBRemoveDirectoryBeneath(At(""), WithNul("secret", std::u16string::npos, u"")),
            E_INVALIDARG);
  EXPECT_EQ(XEBRemoveDirectoryBeneath(At(""), WithNul("secret", 3, u"")), E_INVALIDARG);
  EXPECT_TRUE(fs::exists(dir_.path() / "secret" / "plan.txt"));
}

// The narrow form is made several units at a time while they are ASCII, and
// one at a time from the first unit that is not. A character outside ASCII
// after every count of ASCII units in front of it (so at every place in a
// block of them, whatever the folder's length), and names of every short
// length, each name a file that must be found; and a NUL after every count of
// ASCII units, and behind a character outside ASCII, in front of which a real
// file's name stands: refused, never that file.
TEST_F(PathConversionTest, EveryUnitReachesTheSystemAsItsNarrowForm) {
  const std::u16string others[] = {u"\u00e9", u"\u4e2d", u"\U0001F600"};
  std::vector<std::u16string> names;
  for (std::size_t ascii = 0; ascii <= 17; ++ascii) {
    names.push_back(std::u16string(ascii + 1, u'n'));
    for (const std::u16string& other : others)
      names.push_back(std::u16string(ascii, u'a') + other + u"b.txt");
  }
  for (const std::u16string& name : names) {
    const fs::path file = dir_.path() / name;
    SCOPED_TRACE(file.string());
    std::ofstream(file) << "x";
    XEBUnicodeString path = Text(file);
    struct stat record {};
    EXPECT_EQ(XEBFileStat(&path, &record, 1), S_OK);
    EXPECT_EQ(record.st_size, 1);
  }
  for (std::size_t ascii = 0; ascii <= 17; ++ascii) {
    for (const std::u16string& front : {std::u16string(), others[0]}) {
      const std::u16string name = front + std::u16string(ascii, u'c');
      std::ofstream(dir_.path() / (name.empty() ? u"secret" : name)) << "x";
      const XEBUnicodeString real = Text(dir_.path() / (name.empty() ? u"secret" : name));
      SCOPED_TRACE(real.ConvertToChar());
      for (const std::u16string& tail : {std::u16string(), std::u16string(u"x\u00e9")}) {
        XEBUnicodeString cut = WithNul(real, std::u16string::npos, tail);
        struct stat record {};
        EXPECT_EQ(XEBFileStat(&cut, &record, 1), E_INVALIDARG);
      }
    }
  }
}

TEST_F(PathConversionTest, APathBeyondTheStackBufferStillReachesItsFile) {
  // "./" repeated makes a path of more than a thousand units that names the
  // same file: the conversion then takes the heap and must give the same path.
  std::string padded;
  for (int i = 0; i < 600; ++i) padded += "./";
  XEBUnicodeString path = Text(dir_.path() / padded / "secret" / "plan.txt");
  ASSERT_GT(path.GetLengthInChar(), 1200);
  struct stat record {};
  EXPECT_EQ(XEBFileStat(&path, &record, 1), S_OK);
  EXPECT_EQ(record.st_size, 1);
  EXPECT_EQ(_XEBFileAccess(path, XEB_ACCESS_READ, 0), S_OK);
  XEBUnicodeString missing = Text(dir_.path() / padded / "secret" / "none.txt");
  EXPECT_EQ(XEBFileStat(&missing, &record, 1), XEB_E_FILE_NOT_FOUND);
}

#if !defined(_WIN32)
// Queries about ordinary paths, through fresh path objects made before the
// count starts, allocate nothing: the narrow form goes on the stack and is
// not cached on the caller's text.
TEST_F(PathConversionTest, StatusQueriesOfOrdinaryPathsAllocateNothing) {
  struct Query {
    const char* name;
    std::function<bool(XEBUnicodeString&)> ask;  // true when the answer is right
  };
  const Query queries[] = {
      {"XEBFileStat",
       [](XEBUnicodeString& p) {
         struct stat record {};
         return XEBFileStat(&p, &record, 1) == S_OK && record.st_size == 1;
       }},
      {"XEBFileStat64",
       [](XEBUnicodeString& p) {
         XEBStat64 record{};
         return XEBFileStat64(&p, &record, 0) == S_OK && record.st_size == 1;
       }},
      {"XEBGetFileInfo",
       [](XEBUnicodeString& p) {
         struct stat record {};
         return XEBGetFileInfo(p, &record) == 0;
       }},
      {"_XEBFileAccess",
       [](XEBUnicodeString& p) { return _XEBFileAccess(p, XEB_ACCESS_READ, 0) == S_OK; }},
  };
  for (const Query& query : queries) {
    SCOPED_TRACE(query.name);
    std::vector<XEBUnicodeString> paths(50, At("secret/plan.txt"));
    // Non-ASCII names take the same way.
    paths.push_back(Text(dir_.path() / u8"\u00e9t\u00e9\U0001F600.txt"));
    std::ofstream(fs::path(paths.back().Utf16())) << "x";
    bool right = true;
    int counted = 0;
    {
      const hfs_test::AllocationCount count;
      for (XEBUnicodeString& path : paths) right = query.ask(path) && right;
      counted = count.value();
    }
    EXPECT_TRUE(right);
    EXPECT_EQ(counted, 0);
  }
}
#endif

TEST(ListingPathTest, TheFolderTextGoesToTheSystemAsItsNarrowForm) {
  CountingFileSystem counting;
  const xeb::ScopedService<xeb::FileSystem> installed(counting);
  // Runs of ASCII go eight units at a time: what is beyond ASCII comes at
  // every place of a run, a pair straddles two runs, a unit below 0x100
  // is no single byte.
  const std::u16string rows[] = {
      u"/no/such/\u00e9t\u00e9/\U0001F600",
      u"/no/such/folder/of/ascii/alone/beyond/sixteen",
      u"/abcdef\u00ff/abcdefgh",
      u"/abcdefg\U0001F600/abcdefghijklmnop\u0080",
      u"/abcdefghijklmn\u07ff\u0800xyz",
      std::u16string(u"\u00e9/abcdefgh/abcdefgh") + char16_t{0xD800},  // a lone surrogate
      // Linux: bytes that were not UTF-8.
      u"/abcdefgh" + std::u16string{char16_t{0xDC80}, char16_t{0xDCFF}} + u"/abcdefgh",
  };
  for (const std::u16string& units : rows) {
    SCOPED_TRACE(XEBUnicodeString::FromUtf16(units).ConvertToChar());
    counting.opens = 0;
    XEBDirectory dir;
    EXPECT_LT(XEBOpenDirectory(XEBUnicodeString::FromUtf16(units), &dir), 0);
    EXPECT_EQ(counting.opens, 1);
    EXPECT_EQ(counting.opened, XEBUnicodeString::FromUtf16(units).ConvertToChar());
  }
  EXPECT_EQ(XEBOpenDirectory(XEBUnicodeString("/x"), nullptr), E_INVALIDARG);
}

#if defined(_WIN32)
std::wstring Wide(const std::u16string& units) { return std::wstring(units.begin(), units.end()); }

TEST(LongPathFormTest, LongAbsolutePathsTakeTheLongForm) {
  const std::wstring a200(200, L'a');
  const std::wstring b100(100, L'b');
  struct Case {
    const char* label;
    std::wstring given;
    std::wstring expected;
  };
  const Case cases[] = {
      {"a drive path", L"C:\\" + a200 + L"\\" + b100, L"\\\\?\\C:\\" + a200 + L"\\" + b100},
      {"slashes, dots and doubled separators", L"C:/" + a200 + L"/./x/..//" + b100,
       L"\\\\?\\C:\\" + a200 + L"\\" + b100},
      {"a UNC path", L"\\\\srv\\share\\" + a200 + L"\\" + b100,
       L"\\\\?\\UNC\\srv\\share\\" + a200 + L"\\" + b100},
      {"already in the long form", L"\\\\?\\C:\\" + a200 + L"\\" + b100,
       L"\\\\?\\C:\\" + a200 + L"\\" + b100},
      {"a device path", L"\\\\.\\C:\\" + a200 + L"\\" + b100, L"\\\\.\\C:\\" + a200 + L"\\" + b100},
      {"a relative path", a200 + L"\\" + b100, a200 + L"\\" + b100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(xeb::win::LongPathForm(c.given) == c.expected);
    const xeb::win::WidePath path(c.given);
    ASSERT_TRUE(path.ok());
    EXPECT_TRUE(path.view() == c.expected);
  }
}

TEST(LongPathFormTest, TheLongFormStartsAtTheShortestLimit) {
  // CreateDirectoryW's limit of 248 is the lowest of the classic ones.
  struct Case {
    std::size_t size;
    bool long_form;
  };
  for (const Case& c : {Case{247, false}, Case{248, true}, Case{259, true}, Case{260, true}}) {
    SCOPED_TRACE(c.size);
    std::wstring given = L"C:\\";
    given += std::wstring(c.size - given.size(), L'n');
    const xeb::win::WidePath path(given);
    const std::wstring expected = c.long_form ? L"\\\\?\\" + given : given;
    EXPECT_TRUE(path.view() == expected);
    // Narrow text and platform texts convert alike.
    const XEBUnicodeString text =
        XEBUnicodeString::FromUtf16(std::u16string(given.begin(), given.end()));
    EXPECT_TRUE(xeb::win::WidePath(text).view() == expected);
    EXPECT_TRUE(xeb::win::WidePath(std::string_view(text.ConvertToChar())).view() == expected);
  }
  // Separators dropped at the end before the length is measured.
  const std::wstring folder = L"C:\\" + std::wstring(244, L'n') + L"\\\\\\";
  EXPECT_TRUE(xeb::win::WidePath(folder, xeb::win::TrailingSeparators::kDrop).view() ==
              folder.substr(0, 247));
  EXPECT_FALSE(xeb::win::WidePath(std::wstring(L"C:\\a\0b", 6)).ok());
}

// A tree deeper than the classic limit, made, asked about, listed and removed
// through the services. Wine does not enforce the limit, so this shows the
// long form reaches the right files, not that Windows needs it.
TEST_F(PathConversionTest, ATreeBeyondTheClassicLimitWorksThroughEveryService) {
  std::wstring path = Wide(dir_.path().u16string());
  std::vector<std::wstring> chain;
  while (path.size() < 400) {
    path += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + chain.size()));
    chain.push_back(path);
  }
  for (const std::wstring& folder : chain) {
    ASSERT_EQ(_XEBCreateDirectory(
                  XEBUnicodeString::FromUtf16(std::u16string(folder.begin(), folder.end()))),
              S_OK);
  }
  XEBUnicodeString deepest = XEBUnicodeString::FromUtf16(std::u16string(path.begin(), path.end()));
  struct stat record {};
  ASSERT_EQ(XEBFileStat(&deepest, &record, 1), S_OK);
  EXPECT_NE(record.st_mode & _S_IFDIR, 0);
  XEBDirectory dir;
  ASSERT_EQ(XEBOpenDirectory(deepest, &dir), S_OK);
  XEBCloseDirectory(&dir);
  XEBUnicodeString top =
      XEBUnicodeString::FromUtf16(std::u16string(chain[0].begin(), chain[0].end()));
  EXPECT_EQ(XEBRemoveDirectoryR(&top), S_OK);
  EXPECT_EQ(XEBFileStat(&top, &record, 1), XEB_E_FILE_NOT_FOUND);
}
#endif

}  // namespace
