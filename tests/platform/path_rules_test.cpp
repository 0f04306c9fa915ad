// The operating system's path rules as the platform exports them: text
// only, no disk.
#include <gtest/gtest.h>

#include <string>

#include "platform/XEBFileSystem.h"

namespace {

std::string Bytes(const XEBUnicodeString& s) { return s.ConvertToChar(); }

TEST(PathRulesTest, SeparatorsAndRoots) {
#if defined(_WIN32)
  EXPECT_EQ(XEBNativeSeparator(), u'\\');
  EXPECT_TRUE(XEBIsNativeSeparator(u'/'));
#else
  EXPECT_EQ(XEBNativeSeparator(), u'/');
  EXPECT_FALSE(XEBIsNativeSeparator(u'\\'));  // an ordinary character here
#endif
  EXPECT_TRUE(XEBIsNativeSeparator(XEBNativeSeparator()));
  EXPECT_FALSE(XEBIsNativeSeparator(u':'));

  struct Row {
    const char* path;
    std::size_t root;
  };
  const Row rows[] = {
    {"", 0},
    {"a/b", 0},
    {"/a", 1},
    {"/", 1},
#if defined(_WIN32)
    {"C:\\a", 3},
    {"C:/a", 3},
    {"C:a", 2},
    {"C:", 2},
    {"\\a", 1},
    {"//a", 3},
    {"\\\\srv\\share\\a", 12},
    {"//srv/share", 11},
    {"\\\\srv\\share\\", 12},
    // The long and device forms: a drive, a share or a device behind them.
    {"\\\\?\\C:\\a", 7},
    {"\\\\?\\C:\\", 7},
    {"\\\\?\\C:", 6},
    {"\\\\.\\C:\\a", 7},
    {"\\\\?\\UNC\\srv\\share\\a", 18},
    {"\\\\?\\unc\\srv\\share", 17},
    {"\\\\?\\Volume{x}\\a", 14},
    {"\\\\.\\PhysicalDrive0", 18},
#else
    {"//a", 2},
    {"C:\\a", 0},
    {"\\\\srv\\share", 0},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(XEBPathRootLength(row.path), row.root);
  }
}

TEST(PathRulesTest, WhatLiesBelowAFolder) {
  struct Row {
    const char* folder;
    const char* path;
    const char* below;  // null: not strictly inside
  };
  const Row rows[] = {
#if defined(_WIN32)
    {"C:\\t", "C:\\t\\a\\b", "a\\b"},
    {"C:\\t\\", "c:/T/./a//b\\", "a\\b"},
    {"C:\\Users\\U\\Temp\\", "\\\\?\\c:\\users\\u\\temp\\Work", "Work"},
    {"\\\\?\\C:\\t", "C:\\T\\w", "w"},
    {"C:\\t\\x\\..", "C:\\t\\w", "w"},  // Windows itself takes ".." as a step back
    {"C:\\t", "C:\\t\\..\\t2\\w", nullptr},
    {"C:\\t", "D:\\t\\w", nullptr},
    {"C:\\t", "C:\\t", nullptr},
    {"C:\\t", "C:\\t2\\w", nullptr},
    {"\\\\?\\C:\\t\\..", "C:\\w", nullptr},  // verbatim: ".." is a name there
#else
    {"/t", "/t/a/b", "a/b"},
    {"/t/", "//t/./a//b/", "a/b"},
    {"/t/x/..", "/t/x/../w", "w"},
    {"/t/x/..", "/t/w", nullptr},
    {"/t", "/t/a/../b", nullptr},
    {"/t", "/t/..", nullptr},
    {"/t", "/T/w", nullptr},
    {"/t", "/t\\w", nullptr},  // "t\w" is one name
    {"/t", "t/w", nullptr},
    {"t", "t/w", "w"},
    {"/", "/etc", "etc"},
#endif
    {"", "x", nullptr},
    {"x", "", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.folder) + " | " + row.path);
    XEBUnicodeString below("untouched");
    EXPECT_EQ(XEBPathBelow(row.folder, row.path, below), row.below != nullptr);
    EXPECT_EQ(Bytes(below), row.below != nullptr ? row.below : "untouched");
  }
}

}  // namespace
