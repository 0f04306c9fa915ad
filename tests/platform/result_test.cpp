// The table of result codes: one row per code and per name, found by code,
// with the sign its name promises; on Windows the values are the system's.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/XEBResult.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Both sets outlive the loop, so a duplicate shows at the second row that carries it, where insert
// returns false. Each row's code then goes back through the lookup, which ties the table to
// XEBFindResultName.
TEST(ResultNamesTest, EachCodeAndEachNameHasOneRow) {
  std::set<HRESULT> codes;
  std::set<std::string> names;
  for (const XEBResultName& row : xeb::kResultNames) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(codes.insert(row.code).second) << "code named twice";
    EXPECT_TRUE(names.insert(row.name).second) << "name given twice";
    // The comparison fails in both directions: an S_ name with a negative code, or another name
    // with a code of zero or more.
    EXPECT_STRNE(row.words, "");
    // S_ names are successes; E_ and ERROR_ names failures.
    EXPECT_EQ(std::string(row.name).compare(0, 2, "S_") == 0, SUCCEEDED(row.code));
    const XEBResultName* found = XEBFindResultName(row.code);
    // The pointer is dereferenced next, so a miss has to end the test here.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, row.name);
  }
}

TEST(ResultNamesTest, LookupOfNamedAndUnnamedCodes) {
  struct Case {
    HRESULT code;
    const char* name;  // null: not named
  };
  // The codes are written as numbers, so a wrong constant cannot hide itself. 0x80070057 is the
  // failure bit, facility 7 and Win32 error 0x57 (87). The last row catches a lookup that compares
  // the low 16 bits alone.
  const Case cases[] = {
      {static_cast<HRESULT>(0x80070005L), "ERROR_ACCESS_DENIED"},
      {static_cast<HRESULT>(0x80070057L), "E_INVALIDARG"},
      {static_cast<HRESULT>(0x8007006FL), "ERROR_BUFFER_OVERFLOW"},
      {0, "S_OK"},
      {2, nullptr},
      {static_cast<HRESULT>(0x80070001L), nullptr},
      {static_cast<HRESULT>(0x00070005L), nullptr},  // ERROR_ACCESS_DENIED's number without 0x8007
  };
  for (const Case& c : cases) {
    // In hex a failing code reads as 80070005, not as a negative decimal.
    SCOPED_TRACE(::testing::Message() << std::hex << c.code);
    const XEBResultName* found = XEBFindResultName(c.code);
    if (c.name == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found->name, c.name);
    }
  }
}

#if defined(_WIN32)
TEST(ResultNamesTest, ValuesAreTheSystemsOwn) {
  struct Case {
    HRESULT ours;
    DWORD win32;
  };
  // The two E_ rows at the end hold because these codes are themselves wrapped Win32 errors:
  // ERROR_OUTOFMEMORY is 14, which gives 0x8007000E.
  const Case cases[] = {
      {XEB_E_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {XEB_E_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {XEB_E_TOO_MANY_OPEN_FILES, ERROR_TOO_MANY_OPEN_FILES},
      {XEB_E_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {XEB_E_INVALID_HANDLE, ERROR_INVALID_HANDLE},
      {XEB_E_NOT_SAME_DEVICE, ERROR_NOT_SAME_DEVICE},
      {XEB_E_WRITE_PROTECT, ERROR_WRITE_PROTECT},
      {XEB_E_READ_FAULT, ERROR_READ_FAULT},
      {XEB_E_BUFFER_OVERFLOW, ERROR_BUFFER_OVERFLOW},
      {XEB_E_DISK_FULL, ERROR_DISK_FULL},
      {XEB_E_INSUFFICIENT_BUFFER, ERROR_INSUFFICIENT_BUFFER},
      {XEB_E_INVALID_NAME, ERROR_INVALID_NAME},
      {XEB_E_DIR_NOT_EMPTY, ERROR_DIR_NOT_EMPTY},
      {XEB_E_BUSY, ERROR_BUSY},
      {XEB_E_ALREADY_EXISTS, ERROR_ALREADY_EXISTS},
      {XEB_E_FILENAME_EXCED_RANGE, ERROR_FILENAME_EXCED_RANGE},
      {XEB_E_DIRECTORY, ERROR_DIRECTORY},
      {XEB_E_IO_DEVICE, ERROR_IO_DEVICE},
      {XEB_E_DISK_QUOTA_EXCEEDED,
       1295},  // ERROR_DISK_QUOTA_EXCEEDED, newer than mingw-w64's headers
      {XEB_E_CANT_RESOLVE_FILENAME, ERROR_CANT_RESOLVE_FILENAME},
      {E_OUTOFMEMORY, ERROR_OUTOFMEMORY},
      {E_INVALIDARG, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win32);
    // The macro keeps the low 16 bits of a positive error and puts 0x8007 above them, so 1295
    // (0x50F) becomes 0x8007050F.
    EXPECT_EQ(c.ours, HRESULT_FROM_WIN32(c.win32));
  }
}
#endif

}  // namespace
