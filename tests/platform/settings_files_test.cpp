// The small files the platform reads whole and replaces (the DLName
// definitions, the activation setting, the message catalogues) as others
// may leave them: links, FIFOs, devices, folders, files beyond any size, a
// folder this user may not write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "platform/XEBComponents.h"
#include "platform/XEBDLName.h"
#include "platform/XEBDLNameSeam.h"
#include "platform/XEBFileEditSeam.h"
#include "platform/XEBIFmuFileAccessAdminSettingAtt.h"
#include "platform/XEBIdentifiersSeam.h"
#include "platform/XEBMemory.h"
#include "platform/XEBMsgCatalog.h"
#include "support/ChildProcess.h"
#include "support/RealFiles.h"
#include "support/ScopedTempDir.h"
#include "support/SettingsAt.h"

namespace {

namespace fs = std::filesystem;

using hfs_test::Bytes;
using hfs_test::kRoot;
XEBUnicodeString Text(const std::string& s) { return XEBUnicodeString(s.c_str()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs work on a thread of its own and tells whether it ended in time; a
// work that waits for ever is let go by unblock (which opens a FIFO's other
// end), so the test fails instead of hanging.
bool EndsInTime(const std::function<void()>& work, const std::function<void()>& unblock) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool in_time = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) unblock();
  runner.join();
  return in_time;
}

HRESULT Add(const std::string& file, const char* name, const std::string& folder,
            std::string* why = nullptr) {
  return XEBAddDLNameDefinition(Text(file), Text(name), Text(folder), why);
}

HRESULT Read(const std::string& file, std::vector<XEBDLNameDefinition>& definitions,
             std::vector<XEBDLNameProblem>& problems) {
  return XEBReadDLNameDefinitions(Text(file), definitions, problems);
}

// A definitions file of this size is beyond the limit.
constexpr std::uintmax_t kBeyondTheLimit = (std::uintmax_t{4} << 20) + 1;

// ---------------------------------------------------------------------------
// What is not a regular file is refused by every reader and never replaced.

struct NotRegularRow {
  const char* label;
  std::string path;      // what stands there
  const char* words;     // what the refusal says it is
  bool may_be_replaced;  // false: also try to edit it (never for a system device)
};

void ExpectRefusedEverywhere(const NotRegularRow& row) {
  SCOPED_TRACE(row.label);
  std::vector<XEBDLNameDefinition> definitions;
  std::vector<XEBDLNameProblem> problems;
  EXPECT_EQ(Read(row.path, definitions, problems), XEB_E_BAD_FILE_TYPE);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 0);
  EXPECT_EQ(problems[0].what, row.words);
  EXPECT_TRUE(definitions.empty());

  // The process's registry, loading that file, defines nothing and says why.
  xeb::LocalDLNameRegistry registry{Text(row.path)};
  unsigned int count = 99;
  XEBUnicodeString** names = nullptr;
  EXPECT_EQ(registry.GetDLNameList(count, names), S_OK);
  EXPECT_EQ(count, 0u);
  XEBDeleteStringArray(names);
  ASSERT_EQ(registry.Problems().size(), 1u);
  EXPECT_EQ(registry.Problems()[0].Text(), row.path + " " + row.words);

  if (!row.may_be_replaced) return;
  std::string why;
  EXPECT_EQ(Add(row.path, "DATA", kRoot + "data", &why), XEB_E_BAD_FILE_TYPE);
  EXPECT_EQ(why, row.words);
  EXPECT_EQ(XEBRemoveDLNameDefinition(Text(row.path), Text("DATA"), &why), XEB_E_BAD_FILE_TYPE);
  const fs::file_status status = fs::symlink_status(row.path);
  EXPECT_NE(status.type(), fs::file_type::regular) << "it was replaced by a regular file";
}

TEST(SettingsFilesTest, WhatIsNotARegularFileIsRefusedNeverWaitedOnOrReplaced) {
  hfs_test::ScopedTempDir scratch;
  const std::string folder = scratch.Child("folder");
  fs::create_directory(folder);
  std::vector<NotRegularRow> rows = {
      {"a folder", folder, "is a folder, not a regular file", true},
  };
#if defined(_WIN32)
  rows.push_back({"the NUL device", "NUL", "is a character device, not a regular file", false});
#else
  rows.push_back({"/dev/zero, which never ends", "/dev/zero",
                  "is a character device, not a regular file", false});
  const std::string fifo = scratch.Child("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  rows.push_back({"a FIFO", fifo, "is a FIFO, not a regular file", true});
  // A device node of its own to try the edit on: only root may make one.
  const std::string device = scratch.Child("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    rows.push_back(
        {"a character device", device, "is a character device, not a regular file", true});
  }
#endif
  for (const NotRegularRow& row : rows) {
    const auto release = [&] {
#if !defined(_WIN32)
      // Opening the other end lets a reader that waits go on.
      const int end = open(row.path.c_str(), O_WRONLY | O_NONBLOCK);
      if (end >= 0) close(end);
#endif
    };
    EXPECT_TRUE(EndsInTime([&] { ExpectRefusedEverywhere(row); }, release)) << row.label;
  }
}

#if defined(_WIN32)
TEST(SettingsFilesTest, ANamedPipeIsRefusedWithoutWaitingForIt) {
  const std::wstring pipe = L"\\\\.\\pipe\\hfs-settings-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 4, 4096,
                                   4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string path(pipe.begin(), pipe.end());
  std::vector<XEBDLNameDefinition> definitions;
  std::vector<XEBDLNameProblem> problems;
  const bool in_time = EndsInTime(
      [&] {
        EXPECT_EQ(Read(path, definitions, problems), XEB_E_BAD_FILE_TYPE);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].what, "is a named pipe, not a regular file");
      },
      [&] { DisconnectNamedPipe(server); });
  CloseHandle(server);
  EXPECT_TRUE(in_time);
}
#endif

TEST(SettingsFilesTest, AFileBeyondTheLimitIsRefusedUnread) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  Write(file, "A=" + kRoot + "a\n");
  fs::resize_file(file, kBeyondTheLimit);  // sparse: no 4 MiB written
  std::vector<XEBDLNameDefinition> definitions;
  std::vector<XEBDLNameProblem> problems;
  EXPECT_EQ(Read(file, definitions, problems), XEB_E_FILE_TOO_LARGE);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].what.find("is larger than 4194304 bytes"), std::string::npos);
  std::string why;
  EXPECT_EQ(Add(file, "B", kRoot + "b", &why), XEB_E_FILE_TOO_LARGE);
  EXPECT_EQ(fs::file_size(file), kBeyondTheLimit);

  fs::resize_file(file, kBeyondTheLimit - 1);  // at the limit: read
  EXPECT_EQ(Read(file, definitions, problems), S_OK);
  ASSERT_EQ(definitions.size(), 1u);
}

// The activation setting's reader, made as the services make it.
HRESULT ReadActivation(std::int32_t& value) {
  void* made = nullptr;
  if (FAILED(XEBInstantiateComponent("XEBFmuFileAccessAdminSettingCtrl",
                                     IID_XEBIFmuFileAccessAdminSettingAtt, &made))) {
    return E_UNEXPECTED;
  }
  auto* setting = static_cast<XEBIFmuFileAccessAdminSettingAtt*>(made);
  const HRESULT hr = setting->GetDLNameActivationSetting(&value);
  setting->Release();
  return hr;
}

TEST(SettingsFilesTest, TheActivationSettingAndACatalogueAreReadOnlyFromRegularFiles) {
  hfs_test::ScopedTempDir scratch;
  hfs_test::SettingsAt settings(scratch.path().string());
  xeb::ScopedService<xeb::Environment> installed(settings);
  const std::string activation = scratch.Child(kXEBDLNameActivationFile);

  fs::create_directory(activation);
  std::int32_t value = 7;
  EXPECT_EQ(ReadActivation(value), XEB_E_BAD_FILE_TYPE);
  EXPECT_EQ(value, 7);
  fs::remove(activation);
  Write(activation, "1\n");
  fs::resize_file(activation, 4097);  // "1\n" and NULs beyond the limit
  EXPECT_EQ(ReadActivation(value), XEB_E_FILE_TOO_LARGE);
  fs::resize_file(activation, 2);
  EXPECT_EQ(ReadActivation(value), S_OK);
  EXPECT_EQ(value, 1);

#if !defined(_WIN32)
  fs::remove(activation);
  ASSERT_EQ(mkfifo(activation.c_str(), 0600), 0);
  const auto release = [&] {
    const int end = open(activation.c_str(), O_WRONLY | O_NONBLOCK);
    if (end >= 0) close(end);
  };
  EXPECT_TRUE(EndsInTime([&] { EXPECT_EQ(ReadActivation(value), XEB_E_BAD_FILE_TYPE); }, release));

  // A catalogue in the override folder that is a FIFO gives the default
  // text, at once.
  const std::string catalogues = scratch.Child("msg");
  fs::create_directory(catalogues);
  const std::string catalogue = catalogues + "/HfsTestCatalog.msg";
  ASSERT_EQ(mkfifo(catalogue.c_str(), 0600), 0);
  struct CatalogueAt : xeb::EnvironmentWrapper {
    std::string folder;
    explicit CatalogueAt(std::string at)
        : EnvironmentWrapper(xeb::Current<xeb::Environment>()), folder(std::move(at)) {}
    const char* GetEnv(const char* name) override {
      return std::string(name) == "XEBMsgCatalogPath" ? folder.c_str() : target().GetEnv(name);
    }
  } override_folder(catalogues);
  xeb::ScopedService<xeb::Environment> catalogue_installed(override_folder);
  const auto release_catalogue = [&] {
    const int end = open(catalogue.c_str(), O_WRONLY | O_NONBLOCK);
    if (end >= 0) close(end);
  };
  XEBUnicodeString message;
  EXPECT_TRUE(EndsInTime(
      [&] {
        message = XEBMsgCatalog::BuildMessage("HfsTestCatalog", "Key", nullptr, 0, "default");
      },
      release_catalogue));
  EXPECT_EQ(Bytes(message), "default");
  fs::remove(catalogue);
  Write(catalogue, "Key = from the file\n");
  EXPECT_EQ(Bytes(XEBMsgCatalog::BuildMessage("HfsTestCatalog", "Key", nullptr, 0, "default")),
            "from the file");
#endif
}

// ---------------------------------------------------------------------------
// The locked replacement: its steps, seen through the seam.

// Records the steps of each replacement, with what the new file held and
// its permissions when it was flushed; fails the step it is told to.
class WatchedSteps : public xeb::FileEditWrapper {
 public:
  WatchedSteps() : FileEditWrapper(xeb::Default<xeb::FileEdit>()) {}
  HRESULT FlushFile(xeb::NativeFile file, const XEBUnicodeString& path) override {
    const std::string fresh = Bytes(path);
    steps.push_back("flush " + fs::path(fresh).filename().string().substr(0, 13));
    flushed_bytes = ReadAll(fresh);
    flushed_permissions = fs::status(fresh).permissions();
    return fail_flush ? XEB_E_DISK_FULL : target().FlushFile(file, path);
  }
  HRESULT ReplaceFile(const XEBUnicodeString& fresh, const XEBUnicodeString& into) override {
    steps.push_back("replace " + fs::path(Bytes(into)).filename().string());
    return fail_replace ? XEB_E_ACCESS_DENIED : target().ReplaceFile(fresh, into);
  }

  std::vector<std::string> steps;
  std::string flushed_bytes;
  fs::perms flushed_permissions = fs::perms::unknown;
  bool fail_flush = false;
  bool fail_replace = false;
};

TEST(SettingsFilesTest, TheNewFileIsFlushedWithTheOldPermissionsBeforeItReplacesTheOld) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  const std::string a = kRoot + "a", b = kRoot + "b";
  Write(file, "A=" + a + "\n");
#if !defined(_WIN32)
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);  // a private file
#endif
  WatchedSteps watched;
  xeb::ScopedService<xeb::FileEdit> installed(watched);
  ASSERT_EQ(Add(file, "B", b), S_OK);
  EXPECT_EQ(watched.steps, (std::vector<std::string>{"flush defs.txt.new-", "replace defs.txt"}));
  EXPECT_EQ(watched.flushed_bytes, "A=" + a + "\nB=" + b + "\n");
  EXPECT_EQ(ReadAll(file), "A=" + a + "\nB=" + b + "\n");
#if !defined(_WIN32)
  const auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(watched.flushed_permissions, kPrivate);
  EXPECT_EQ(fs::status(file).permissions(), kPrivate) << "the private file became readable";
#endif

  // A step that fails leaves the old file as it was and no new file beside.
  for (const bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "the flush fails" : "the rename fails");
    watched.fail_flush = flush;
    watched.fail_replace = !flush;
    std::string why;
    EXPECT_LT(Add(file, "C", kRoot + "c", &why), 0);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadAll(file), "A=" + a + "\nB=" + b + "\n");
    EXPECT_EQ(Entries(scratch.path()), (std::vector<std::string>{"defs.txt", "defs.txt.lock"}));
  }
}

#if !defined(_WIN32)
// ---------------------------------------------------------------------------
// Links, as a careless or hostile neighbour leaves them (POSIX: making a link
// on Windows needs a privilege the tests do not have).

// Gives the random bytes it was told first, then the real source's.
class PlannedRandom : public xeb::IdentifiersWrapper {
 public:
  PlannedRandom() : IdentifiersWrapper(xeb::Default<xeb::Identifiers>()) {}
  bool RandomBytes(std::uint8_t (&bytes)[16]) override {
    if (planned_ > 0) {
      --planned_;
      for (std::uint8_t& b : bytes) b = 0xAB;
      return true;
    }
    return target().RandomBytes(bytes);
  }
  void Plan(int times) { planned_ = times; }

 private:
  int planned_ = 0;
};

class SettingsLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = scratch_.Child("s");
    outside_ = scratch_.Child("out");
    fs::create_directory(settings_);
    fs::create_directory(outside_);
    file_ = settings_ + "/DLNameDefinitions.txt";
  }
  hfs_test::ScopedTempDir scratch_;
  std::string settings_, outside_, file_;
};

TEST_F(SettingsLinksTest, ALinkAtTheNewFilesNameIsNeverWrittenThrough) {
  const std::string secret = outside_ + "/v";
  Write(secret, "secret\n");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  // The name the next new file would get, planted first: a link to a file
  // outside, and a link to a missing name outside.
  PlannedRandom random;
  xeb::ScopedService<xeb::Identifiers> installed(random);
  const std::string planted = file_ + ".new-abababababab";
  for (const std::string& to : {secret, outside_ + "/missing"}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, planted);
    random.Plan(1);
    ASSERT_EQ(Add(file_, "DATA", "/srv/data"), S_OK);
    random.Plan(1);
    ASSERT_EQ(XEBRemoveDLNameDefinition(Text(file_), Text("DATA")), S_OK);
    EXPECT_EQ(ReadAll(secret), "secret\n");
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(outside_ + "/missing"));
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(fs::symlink_status(file_).type(), fs::file_type::regular);
    fs::remove(planted);
  }
}

TEST_F(SettingsLinksTest, ALinkAtTheLockIsRefusedWithItsName) {
  fs::create_symlink(outside_ + "/missing", file_ + ".lock");
  std::string why;
  EXPECT_EQ(Add(file_, "DATA", "/srv/data", &why), XEB_E_BAD_FILE_TYPE);
  EXPECT_NE(why.find("'" + file_ + ".lock' is a symbolic link"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(outside_ + "/missing"));
  EXPECT_FALSE(fs::exists(file_));

  // A FIFO there is refused at once: an editor that waited on it would hold
  // every later editor up too.
  fs::remove(file_ + ".lock");
  ASSERT_EQ(mkfifo((file_ + ".lock").c_str(), 0600), 0);
  EXPECT_EQ(Add(file_, "DATA", "/srv/data", &why), XEB_E_BAD_FILE_TYPE);
  EXPECT_NE(why.find("'" + file_ + ".lock' is a FIFO"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(SettingsLinksTest, ALinkedTeamFileIsEditedInPlaceAndStaysLinked) {
  const std::string team = outside_ + "/team";
  Write(team, "TEAM=/srv/team\n");
  fs::permissions(team, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write);
  fs::create_symlink(team, file_);
  ASSERT_EQ(Add(file_, "DATA", "/srv/data"), S_OK);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(ReadAll(team), "TEAM=/srv/team\nDATA=/srv/data\n");
  EXPECT_EQ(fs::status(team).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::group_write);
  ASSERT_EQ(XEBRemoveDLNameDefinition(Text(file_), Text("TEAM")), S_OK);
  EXPECT_EQ(ReadAll(team), "DATA=/srv/data\n");
  EXPECT_TRUE(fs::is_symlink(file_));
  // Its lock lies beside the file it locks; nothing but the link is left in
  // the settings folder.
  EXPECT_EQ(Entries(outside_), (std::vector<std::string>{"team", "team.lock"}));
  EXPECT_EQ(Entries(settings_), (std::vector<std::string>{"DLNameDefinitions.txt"}));

  // A link to nothing is refused, and nothing is made where it points.
  const std::string dangling = settings_ + "/dangling.txt";
  fs::create_symlink(outside_ + "/none", dangling);
  std::string why;
  EXPECT_EQ(Add(dangling, "DATA", "/srv/data", &why), XEB_E_FILE_NOT_FOUND);
  EXPECT_EQ(why, "is a symbolic link to a file that does not exist");
  EXPECT_FALSE(fs::exists(outside_ + "/none"));
}

TEST_F(SettingsLinksTest, AFolderThisUserMayNotWriteIsNamedAsTheReason) {
  // The file may be written, its folder not: a replacement cannot be made.
  const std::string team = outside_ + "/defs.txt";
  Write(team, "TEAM=/srv/team\n");
  fs::permissions(team, fs::perms::all);
  fs::permissions(scratch_.path(), fs::perms::owner_all | fs::perms::group_exec |
                                       fs::perms::others_exec);  // nobody may pass through
  const int step = hfs_test::RunAsNobody([&] {
    std::string why;
    if (Add(team, "DATA", "/srv/data", &why) != XEB_E_ACCESS_DENIED) return 1;
    if (why.find("its folder '" + outside_ + "' does not let a file be made") ==
        std::string::npos) {
      return 2;
    }
    return ReadAll(team) == "TEAM=/srv/team\n" ? 0 : 3;
  });
  EXPECT_EQ(step, 0);
}
#endif

// ---------------------------------------------------------------------------
// What add accepts reads back byte for byte.

TEST(SettingsFilesTest, EveryDefinitionAddAcceptsReadsBackAsGiven) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  std::mt19937 random(19);
  // Pieces of names and folders: blanks, '=' and '#', non-ASCII, a byte
  // that is not UTF-8 and an encoded surrogate (the platform's text holds
  // both as lone surrogates).
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "9",
                                           "_",
                                           "-",
                                           ".",
                                           " ",
                                           "\t",
                                           "=",
                                           "#",
                                           "\xC3\xA9",
                                           "\xE4\xB8\xAD",
                                           "\xF0\x9F\x98\x80",
                                           "\xFF",
                                           "\xED\xA0\x80",
                                           "\xEF\xBB\xBF",
                                           "\v",
                                           "\\"};
  const auto make = [&](std::size_t most) {
    std::string text;
    const std::size_t length = 1 + random() % most;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  int accepted = 0, refused_with_reason = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string name = make(4);
    const std::string folder = kRoot + make(6);
    std::string why;
    const HRESULT hr = Add(file, name.c_str(), folder, &why);
    if (hr == E_INVALIDARG) {
      refused_with_reason += why.empty() ? 0 : 1;
      continue;
    }
    ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << name << "=" << folder << ": " << why;
    ++accepted;
    std::vector<XEBDLNameDefinition> definitions;
    std::vector<XEBDLNameProblem> problems;
    ASSERT_EQ(Read(file, definitions, problems), S_OK);
    ASSERT_TRUE(problems.empty()) << problems[0].Text();
    bool found = false;
    for (const XEBDLNameDefinition& d : definitions) {
      if (Bytes(d.name) != name) continue;
      found = true;
      EXPECT_EQ(Bytes(d.folder), folder) << "added " << name << "=" << folder;
    }
    EXPECT_TRUE(found) << name;
  }
  // Both kinds happened, or the property proved little.
  EXPECT_GT(accepted, 20);
  EXPECT_GT(refused_with_reason, 20);

  struct Row {
    const char* label;
    std::string folder;
  } refused[] = {
      {"a space at the end", kRoot + "srv/a "},
      {"a tab at the end", kRoot + "srv\t"},
      {"a byte that is not UTF-8", kRoot + "srv/\xFF"},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(row.label);
    std::string why;
    EXPECT_EQ(Add(file, "REFUSED", row.folder, &why), E_INVALIDARG);
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
