// Removal and creation beneath an anchor folder on Linux, where depth,
// descriptors, permissions, mounts and links are tried as a hostile caller
// would. Whatever a test must not do to its own process (lower its limits,
// change user, mount, filter system calls) runs in a forked child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "linux/RemovalObserver.h"
#include "platform/XEBFileSystem.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using hfs_test::RunAsNobody;
using hfs_test::RunInChild;

// Exit code of a child that the sandbox keeps from what the test needs.
constexpr int kRefused = 77;

void WriteFile(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }
bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// Builds root/d/d/.../d, depth levels below root, with a file in each
// level, through handles (the whole path is too long for one system call).
bool MakeChain(const std::string& root, int depth) {
  if (mkdir(root.c_str(), 0700) != 0) return false;
  int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; fd >= 0 && i < depth; ++i) {
    const int file = openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (file >= 0) close(file);
    const int next = mkdirat(fd, "d", 0700) == 0 ? openat(fd, "d", O_PATH | O_DIRECTORY) : -1;
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  close(fd);
  return true;
}

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    root_ = dir_.path().string();
    // Reachable by nobody, for the cases that drop to that user.
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  }
  void TearDown() override { EXPECT_TRUE(dir_.Remove()) << root_; }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  XEBUnicodeString UPath(const std::string& name) const { return Path(name).c_str(); }

  // Skips the test when nobody cannot reach the test folder (a TMPDIR
  // below a private folder).
  void NeedNobody() {
    const int reach = RunAsNobody([this] { return access(root_.c_str(), X_OK) == 0 ? 0 : 1; });
    if (reach != 0) GTEST_SKIP() << "nobody cannot reach " << root_;
  }

  std::string root_;

 private:
  hfs_test::ScopedTempDir dir_;
};

// 5,000 levels under 64 descriptors and a 1 MiB stack: one open folder and
// one stack frame per level could not do it.
TEST_F(RemovalTest, DepthIsLimitedByNothingButTheFileSystem) {
  ASSERT_TRUE(MakeChain(Path("tree"), 5000));
  ASSERT_TRUE(MakeChain(Path("base"), 1));
  ASSERT_TRUE(MakeChain(Path("base/work"), 5000));
  const int failed = RunInChild([this] {
    const rlimit files{64, 64};
    const rlimit stack{1 << 20, 1 << 20};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0 || setrlimit(RLIMIT_STACK, &stack) != 0) return 1;
    XEBUnicodeString tree = UPath("tree");
    if (XEBRemoveDirectoryR(&tree) != S_OK) return 2;
    if (XEBRemoveDirectoryBeneath(UPath("base"), "work") != S_OK) return 3;
    return 0;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(Exists(Path("tree")));
  EXPECT_FALSE(Exists(Path("base/work")));
  EXPECT_TRUE(Exists(Path("base/f")));
}

// As nobody, a folder of mode 0555 in the tree keeps its entries: the rest
// goes, and the answer is the first failure.
TEST_F(RemovalTest, WhatCannotGoIsLeftAndTheRestGoes) {
  NeedNobody();
  for (const char* folder : {"tree", "tree/a", "tree/m", "tree/m/locked", "tree/z"}) {
    ASSERT_TRUE(fs::create_directory(Path(folder)));
  }
  for (int i = 0; i < 10; ++i) {
    for (const char* folder : {"tree", "tree/a", "tree/m", "tree/z"}) {
      WriteFile(Path(folder) + "/f" + std::to_string(i));
    }
  }
  WriteFile(Path("tree/m/locked/kept"));
  // Its sub-folder can be emptied, though not removed: the walk goes on
  // after the failure it met first.
  ASSERT_TRUE(fs::create_directory(Path("tree/m/locked/sub")));
  WriteFile(Path("tree/m/locked/sub/gone"));
  for (const auto& entry : fs::recursive_directory_iterator(Path("tree"))) {
    ASSERT_EQ(lchown(entry.path().c_str(), hfs_test::kNobody, hfs_test::kNobody), 0);
  }
  ASSERT_EQ(lchown(Path("tree").c_str(), hfs_test::kNobody, hfs_test::kNobody), 0);
  ASSERT_EQ(chmod(Path("tree/m/locked").c_str(), 0555), 0);

  const int failed = RunAsNobody([&] {
    XEBUnicodeString tree = UPath("tree");
    return XEBRemoveDirectoryR(&tree) == XEB_E_ACCESS_DENIED ? 0 : 1;
  });
  EXPECT_EQ(failed, 0);
  // Only the locked folder's content, and the folders that hold it.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(Path("tree"))) {
    left.push_back(entry.path().string().substr(root_.size()));
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"/tree/m", "/tree/m/locked", "/tree/m/locked/kept",
                                            "/tree/m/locked/sub"}));
  ASSERT_EQ(chmod(Path("tree/m/locked").c_str(), 0755), 0);
}

// A drop folder of mode 1733 may be written and searched but not read: an
// anchor there needs only search permission.
TEST_F(RemovalTest, AnAnchorNeedsToBeSearchableOnly) {
  NeedNobody();
  ASSERT_TRUE(fs::create_directory(Path("shared")));
  ASSERT_EQ(chmod(Path("shared").c_str(), 01733), 0);
  const int failed = RunAsNobody([this] {
    const XEBUnicodeString shared = UPath("shared");
    if (XEBCreateDirectoryBeneath(shared, "work", 1) != S_OK) return 1;
    if (XEBCreateDirectoryBeneath(shared, "work/sub", 1) != S_OK) return 2;
    WriteFile(Path("shared/work/sub/file"));
    if (XEBRemoveDirectoryBeneath(shared, "work") != S_OK) return 3;
    if (XEBCreateDirectoryBeneath(shared, "other", 1) != S_OK) return 4;
    XEBUnicodeString other = UPath("shared/other");
    if (XEBRemoveDirectoryR(&other) != S_OK) return 5;
    return 0;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(Exists(Path("shared/work")));
  EXPECT_FALSE(Exists(Path("shared/other")));
}

// In a child with a mount namespace of its own, another folder is bind
// mounted inside the tree: it is never entered, and everything else goes.
int CheckMountsAreNeverEntered(const std::string& root) {
  if (unshare(CLONE_NEWNS) != 0) return kRefused;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kRefused;
  const std::string mounted = root + "/tree/mnt";
  if (mount((root + "/other").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return kRefused;
  }
  const XEBUnicodeString base((root + "/tree").c_str());
  if (XEBRemoveDirectoryBeneath(base, "mnt/sub") != XEB_E_BUSY) return 1;  // a mount on the way
  if (XEBRemoveDirectoryBeneath(base, "mnt") != XEB_E_BUSY) return 2;      // the mount itself
  if (XEBCreateDirectoryBeneath(base, "mnt/new") != XEB_E_BUSY) return 3;
  XEBUnicodeString tree((root + "/tree").c_str());
  if (XEBRemoveDirectoryR(&tree) != XEB_E_BUSY) return 4;
  if (access((root + "/tree/mnt/canary").c_str(), F_OK) != 0) return 5;
  if (access((root + "/tree/keep").c_str(), F_OK) == 0) return 6;  // the rest went
  umount2(mounted.c_str(), MNT_DETACH);
  return 0;
}

TEST_F(RemovalTest, AnotherMountIsNeverEntered) {
  ASSERT_TRUE(fs::create_directories(Path("other/sub")));
  WriteFile(Path("other/canary"));
  ASSERT_TRUE(fs::create_directories(Path("tree/mnt")));
  WriteFile(Path("tree/keep"));
  const int failed = RunInChild([this] { return CheckMountsAreNeverEntered(root_); });
  if (failed == kRefused) GTEST_SKIP() << "no mount namespace of its own here";
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(Exists(Path("other/canary")));
  EXPECT_TRUE(Exists(Path("other/sub")));
  EXPECT_TRUE(Exists(Path("tree/mnt")));  // the mount point held the tree
  EXPECT_FALSE(Exists(Path("tree/keep")));
}

// Links beneath the anchor are never followed on the way to a creation.
int CheckCreationBeneath(const std::string& root) {
  const XEBUnicodeString base((root + "/base").c_str());
  struct Row {
    const char* relative;
    HRESULT result;
  };
  const Row rows[] = {
      {"lnk/sub", XEB_E_ACCESS_DENIED},  // a link on the way
      {"real/lnk/sub", XEB_E_ACCESS_DENIED},
      {"lnk", XEB_E_ALREADY_EXISTS},  // a link where the folder would be
      {"missing/sub", XEB_E_FILE_NOT_FOUND},
      {"../escape", E_INVALIDARG},
      {"real/../escape", E_INVALIDARG},
      {"/abs", E_INVALIDARG},
      {"real//x", E_INVALIDARG},
      {"", E_INVALIDARG},
      {"real/new", S_OK},
  };
  int step = 1;
  for (const Row& row : rows) {
    if (XEBCreateDirectoryBeneath(base, row.relative, 1) != row.result) return step;
    ++step;
  }
  struct stat st {};
  if (stat((root + "/base/real/new").c_str(), &st) != 0 || (st.st_mode & 0777) != 0700) return 50;
  if (access((root + "/out/sub").c_str(), F_OK) == 0) return 51;
  if (access((root + "/escape").c_str(), F_OK) == 0) return 52;
  return 0;
}

class CreationBeneathTest : public RemovalTest {
 protected:
  void SetUp() override {
    RemovalTest::SetUp();
    ASSERT_TRUE(fs::create_directories(Path("out")));
    ASSERT_TRUE(fs::create_directories(Path("base/real")));
    fs::create_directory_symlink(Path("out"), Path("base/lnk"));
    fs::create_directory_symlink(Path("out"), Path("base/real/lnk"));
  }
};

TEST_F(CreationBeneathTest, NeverFollowsALink) { EXPECT_EQ(CheckCreationBeneath(root_), 0); }

// Makes openat2 fail with ENOSYS, as on a kernel before 5.6, for the rest of
// the child's life.
bool WithoutOpenat2() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The same walks, one component at a time.
TEST_F(CreationBeneathTest, TheWalkWithoutOpenat2HoldsTheSameLine) {
  ASSERT_TRUE(fs::create_directories(Path("other/sub")));
  WriteFile(Path("other/canary"));
  ASSERT_TRUE(fs::create_directories(Path("tree/mnt")));
  WriteFile(Path("tree/keep"));
  const int created = RunInChild([this] {
    if (!WithoutOpenat2()) return kRefused;
    return CheckCreationBeneath(root_);
  });
  if (created == kRefused) GTEST_SKIP() << "no system-call filter here";
  EXPECT_EQ(created, 0);
  const int mounts = RunInChild([this] {
    if (!WithoutOpenat2()) return kRefused;
    return CheckMountsAreNeverEntered(root_);
  });
  if (mounts != kRefused) {
    EXPECT_EQ(mounts, 0);
  }
  EXPECT_TRUE(Exists(Path("other/canary")));
}

// Plays another process at the moment a removal has read a folder: act(name,
// pass) runs there, for as long as the race lives.
class RaceAtRead : public xeb::posix::RemovalObserver {
 public:
  explicit RaceAtRead(std::function<void(const std::string&, int)> act) : act_(std::move(act)) {
    xeb::posix::SetRemovalObserver(this);
  }
  ~RaceAtRead() override { xeb::posix::SetRemovalObserver(nullptr); }
  void Read(const char* name, int pass) override { act_(name, pass); }

 private:
  std::function<void(const std::string&, int)> act_;
};

// A folder of the tree moved out of it while it is emptied: the walk finds
// out when it climbs back through "..", and stops there. The folder that
// now holds it is not the tree: its entries stay, the moved folder among
// them, even where they bear the names of what the tree still holds.
TEST_F(RemovalTest, AFolderMovedOutWhileItIsEmptiedStopsTheRemoval) {
  struct Row {
    const char* read;  // the folder being read when tree/a is moved
  };
  for (const Row row : {Row{"a"}, Row{"sub"}}) {
    SCOPED_TRACE(row.read);
    for (const char* folder : {"tree/a/sub", "tree/b", "outside/b"}) {
      ASSERT_TRUE(fs::create_directories(Path(folder)));
    }
    for (const char* file :
         {"tree/a/f", "tree/a/sub/f", "tree/b/f", "outside/b/canary", "outside/canary"}) {
      WriteFile(Path(file));
    }
    int moves = 0;
    const RaceAtRead race([&](const std::string& name, int) {
      if (name == row.read && moves++ == 0) fs::rename(Path("tree/a"), Path("outside/a"));
    });
    XEBUnicodeString tree = UPath("tree");
    EXPECT_EQ(XEBRemoveDirectoryR(&tree), XEB_E_FILE_NOT_FOUND);
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(Exists(Path("outside/a")));
    EXPECT_TRUE(Exists(Path("outside/b/canary")));
    EXPECT_TRUE(Exists(Path("outside/canary")));
    fs::remove_all(Path("tree"));
    fs::remove_all(Path("outside"));
  }
}

// A folder refilled while it is emptied is read again, up to three times in
// all, and then removed; one that is refilled on every reading stays, with
// what was put in it last, and the removal says so.
TEST_F(RemovalTest, AFolderRefilledWhileItIsEmptiedIsReadAgainUpToItsBound) {
  struct Row {
    const char* what;
    int refills;  // readings of tree/a after which something is put in it
    HRESULT result;
    bool removed;
  };
  const Row rows[] = {
      {"refilled once", 1, S_OK, true},
      {"refilled twice", 2, S_OK, true},
      {"refilled on every reading", 3, XEB_E_DIR_NOT_EMPTY, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(fs::create_directories(Path("tree/a")));
    WriteFile(Path("tree/a/f"));
    WriteFile(Path("tree/g"));
    std::vector<int> passes;
    const RaceAtRead race([&](const std::string& name, int pass) {
      if (name != "a") return;
      passes.push_back(pass);
      if (pass > row.refills) return;
      // A file, and a folder with a file: both are found on the next reading.
      const std::string made = Path("tree/a/new") + std::to_string(pass);
      WriteFile(made);
      fs::create_directory(made + "-folder");
      WriteFile(made + "-folder/f");
    });
    XEBUnicodeString tree = UPath("tree");
    EXPECT_EQ(XEBRemoveDirectoryR(&tree), row.result);
    std::vector<int> readings;
    for (int pass = 1; pass <= std::min(row.refills + 1, 3); ++pass) readings.push_back(pass);
    EXPECT_EQ(passes, readings);
    EXPECT_EQ(Exists(Path("tree")), !row.removed);
    EXPECT_FALSE(Exists(Path("tree/g")));
    if (!row.removed) {
      EXPECT_TRUE(Exists(Path("tree/a/new3")));
      EXPECT_TRUE(Exists(Path("tree/a/new3-folder/f")));
      EXPECT_FALSE(Exists(Path("tree/a/new2")));
    }
    fs::remove_all(Path("tree"));
  }
}

TEST_F(RemovalTest, NothingIsRemovedBeneathTheRootOrTheHomeFolder) {
  ASSERT_TRUE(fs::create_directories(Path("home/work")));
  fs::create_directory_symlink("/", Path("to-root"));
  const hfs_test::ScopedEnv home("HOME", Path("home").c_str());
  struct Row {
    std::string folder;
    bool root_or_home;
  };
  const Row rows[] = {
      {"/", true},
      {"//", true},
      {Path("to-root"), true},  // its own links are followed
      {Path("home"), true},
      {Path("home/"), true},
      {Path("home/work"), false},
      {root_, false},
      {Path("missing"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(XEBIsRootOrHomeFolder(row.folder.c_str()), row.root_or_home);
  }
  EXPECT_EQ(XEBRemoveDirectoryBeneath(UPath("home"), "work"), XEB_E_ACCESS_DENIED);
  EXPECT_TRUE(Exists(Path("home/work")));
}

}  // namespace
