// Folders on real files: creation, removal of whole trees, links taken as
// themselves, removal beneath an anchor.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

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

}  // namespace
}  // namespace fs_test
