// halvexfs run as a user runs it, on real folders: exit status, standard
// output and the messages on standard error. Cases that need a user who may
// not write everything run the tool as nobody (65534).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

// A path as UTF-8 text, the tool's narrow form.
std::string U8(const fs::path& path) {
  // u8string() gives UTF-8 on both platforms, whereas string() on Windows would go through the
  // active code page and could lose characters. Its char8_t units do not convert to std::string by
  // themselves, so they are copied one by one.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromU8(const std::string& text) {
  // The char8_t text tells the path constructor that the bytes are UTF-8. Built from plain char,
  // the path would be read in the native narrow encoding on Windows, and a name given by U8 might
  // not come back the same.
  return fs::path(std::u8string(text.begin(), text.end()));
}

// What one run of the tool left behind. The status stays -1 when no process could be started and,
// on POSIX, when the child was ended by a signal instead of exiting, so a crash cannot pass for
// one of the expected statuses.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// How to run the tool, beyond its arguments. The constructor is implicit so that a test can write
// {true, {}} in the call for "as nobody, no variables"; the fields it does not take are set by
// name on an object made beforehand.
struct How {
  How(bool nobody = false, std::vector<std::pair<std::string, std::string>> variables = {})
      : as_nobody(nobody), env(std::move(variables)) {}
  bool as_nobody = false;
  std::vector<std::pair<std::string, std::string>> env;  // set for the tool only
  std::size_t stack_bytes = 0;  // POSIX: the tool's stack limit, when not 0
  std::string out_to;           // POSIX: standard output goes here instead, when set
  std::string cwd;              // the tool's current folder, when set
};

std::string ReadAll(const fs::path& path) {
  // A file that cannot be opened reads as empty text: nothing is inserted and the stream's error
  // is not reported. Binary mode keeps NUL, CR and LF as they were written, which the tests of
  // NUL-ended records depend on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
#if defined(_WIN32)
  // The tool writes text mode: CR LF.
  std::string plain;
  // Drops a CR just where an LF follows, so "a\r\nb\rc" becomes "a\nb\rc" and a lone CR that the
  // tool really printed survives. The same expected text then serves on both platforms.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    plain += s[i];
  }
  s = plain;
#endif
  return s;
}

#if defined(_WIN32)
// The tool is looked for beside the running test program, not through PATH or the current folder,
// so the tests may be started from anywhere as long as both programs lie in one folder.
fs::path ToolPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / L"halvexfs.exe";
}

// One argument as the runtime's parser reads it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  // Counts the backslashes seen but not yet written. How many to write depends on what comes after
  // them, so they are held back until the next other character or the end of the argument.
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Before a quote, n backslashes become 2n+1: the pairs read back as n backslashes and the odd
    // one makes the quote literal. One backslash and a quote thus go out as three backslashes and
    // a quote. Before other characters backslashes stand for themselves and are written unchanged.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

Result RunTool(const std::vector<std::string>& args, const fs::path& scratch, const How& how = {}) {
  Result result;
  // The program's own path is the first word of the command line, since CreateProcessW gets no
  // separate application name below. It is quoted like the arguments, so a folder with blanks in
  // its name does not split it.
  std::wstring line = Quoted(ToolPath().wstring());
  for (const std::string& a : args) line += L" " + Quoted(FromU8(a).wstring());
  for (const auto& [name, value] : how.env) {
    _wputenv_s(FromU8(name).wstring().c_str(), FromU8(value).wstring().c_str());
  }
  // The TRUE makes the two file handles inheritable. Together with the TRUE passed to
  // CreateProcessW it lets the tool write straight to the files, so no pipe has to be drained
  // while it runs.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const fs::path out = scratch / "tool.out", err = scratch / "tool.err";
  HANDLE out_h = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err_h = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out_h;
  start.hStdError = err_h;
  PROCESS_INFORMATION process{};
  const std::wstring cwd = FromU8(how.cwd).wstring();
  // CreateProcessW may write into the command-line buffer, hence the modifiable line.data(). When
  // the call fails, the block is skipped and the status keeps its -1.
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     how.cwd.empty() ? nullptr : cwd.c_str(), &start, &process)) {
    // The wait has no time limit: a tool that hangs holds up the test. The exit code is asked for
    // after it, because a process still running would report a placeholder code.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // This process's own handles are closed before the files are read back. The tool has ended by
  // then, so what is read is its complete output.
  CloseHandle(out_h);
  CloseHandle(err_h);
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  return result;
}
#else
// Follows the kernel's link to the running test program and takes the tool from the same folder.
// This needs /proc, so this branch works on Linux.
fs::path ToolPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "halvexfs"; }

Result RunTool(const std::vector<std::string>& args, const fs::path& scratch, const How& how = {}) {
  Result result;
  const fs::path out = scratch / "tool.out", err = scratch / "tool.err";
  const std::string tool = ToolPath().string();
  // The pointers lead into tool and args, which live until the child has called execv. The
  // const_cast is needed because execv takes char* although it leaves the strings unchanged. The
  // array is built before the fork so that the child has little left to do.
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Both files are opened before the child gives up root, because nobody has no right to create
    // files in the scratch folder; descriptors already open stay usable afterwards. O_TRUNC
    // removes the output of an earlier run in the same test. With out_to set, tool.out is not
    // touched by this run, so result.out says nothing about it.
    const int out_fd = open(how.out_to.empty() ? out.c_str() : how.out_to.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child leaves with _exit, so buffers and exit handlers copied from the test program do
    // not run a second time. The codes 120 to 124 tell which preparation failed and lie apart from
    // the 0, 1 and 2 that the tests expect of the tool.
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(120);
    // Set in the child after the fork, so the test program's own environment keeps its values. The
    // 1 replaces a variable that is already there.
    for (const auto& [name, value] : how.env) setenv(name.c_str(), value.c_str(), 1);
    // Done while the child still has the test user's rights, so the folder need not be open to
    // nobody for the change itself.
    if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(124);
    if (how.stack_bytes != 0) {
      // Soft and hard limit are both lowered, and the limit is carried across execv, so it is the
      // tool's main stack that is bounded and the tool cannot raise it again.
      const rlimit stack{how.stack_bytes, how.stack_bytes};
      if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(123);
    }
    // The order matters: once the user id is no longer root, the process may not change its
    // groups. Without the right to do so, setgroups fails and the run ends with status 121, so
    // these cases need tests that run as root.
    if (how.as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(121);
    }
    execv(tool.c_str(), argv.data());
    _exit(122);
  }
  int status = 0;
  // A failed fork gives -1 and is not waited for. WIFEXITED keeps a death by signal, such as a
  // stack overflow under a small stack limit, out of the exit statuses.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  return result;
}
#endif

// Returns the pieces that are closed by end, empty ones included; text after the last end is
// dropped. "a\nb\n" gives a and b, but "a\nb" gives just a. A missing final line end therefore
// shows as a missing line in the comparisons.
std::vector<std::string> Lines(const std::string& text, char end = '\n') {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, begin)) {
    lines.push_back(text.substr(begin, at - begin));
    begin = at + 1;
  }
  return lines;
}

// The rows of TSV output (header first), split at tabs.
std::vector<std::vector<std::string>> TsvRows(const std::string& text) {
  // Unlike Lines, the piece after the last separator counts here, so "a\tb\t" is three fields with
  // the last one empty. Escapes are left as the tool wrote them: a backslash in a name is still
  // doubled in the field.
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Lines(text)) {
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (std::size_t at = line.find('\t');; at = line.find('\t', begin)) {
      fields.push_back(line.substr(begin, at == std::string::npos ? at : at - begin));
      if (at == std::string::npos) break;
      begin = at + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

// access's answers by question.
std::map<std::string, std::string> Answers(const std::string& tsv) {
  // The first column is the key and the second the value; further columns, such as a message, are
  // left out. The header row goes in like the others, and of two rows with the same first column
  // the later one wins.
  std::map<std::string, std::string> answers;
  for (const auto& row : TsvRows(tsv)) {
    if (row.size() >= 2) answers[row[0]] = row[1];
  }
  return answers;
}

// Makes a file of exactly one byte, a size some tests check, or cuts an existing file down to it.
// The temporary stream closes the file at the end of the statement, so the tool sees it complete.
// A failure is not reported here.
void Touch(const std::string& path) { std::ofstream(FromU8(path), std::ios::binary) << "x"; }

// Gives a test two separate folders: work_, where it sets up what the tool is to see, and
// scratch_, where RunTool puts the captured output. Were they one, tool.out and tool.err would
// turn up in the listings. googletest builds a new fixture for each test, so no files carry over.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is created relative to
    // an empty path when the temporary folder could not be made.
    ASSERT_FALSE(dir_.path().empty());
    scratch_ = dir_.path() / "scratch";
    work_ = dir_.path() / "work";
    fs::create_directories(scratch_);
    fs::create_directories(work_);
  }
  // Turns a name relative to the work folder into the full UTF-8 path that the tool takes as an
  // argument and repeats in its messages. Helpers that need a path object go back through FromU8.
  std::string At(const std::string& relative) const { return U8(work_ / FromU8(relative)); }
  Result Tool(const std::vector<std::string>& args, const How& how = {}) {
    return RunTool(args, scratch_, how);
  }
#if !defined(_WIN32)
  // Lets nobody reach the work folder (the temporary folder is private).
  bool OpenToNobody() {
    // Walks up from the work folder and stops before the folder that holds the temporary one, so
    // just the two folders made by the fixture are opened. Folders a test made inside work_ keep
    // their own modes and must be opened by the test itself.
    for (fs::path p = work_; p != dir_.path().parent_path(); p = p.parent_path()) {
      if (chmod(p.c_str(), 0755) != 0) return false;
    }
    return access(dir_.path().parent_path().c_str(), X_OK) == 0;
  }
#endif

  // Owns everything on disk; the two paths below merely point into it. Its destructor removes the
  // tree after the test, also when an assertion ended the test early.
  hfs_test::ScopedTempDir dir_;
  fs::path scratch_, work_;
};

// ---------------------------------------------------------------------------
// access

TEST_F(ToolTest, AccessSaysWhatItFoundAboutTheTargetAndTheFolder) {
  Touch(At("plan.txt"));
  Touch(At("a-file"));
  const struct {
    std::string folder;
    const char* name;
    int status;
    std::map<std::string, std::string> answers;
  } cases[] = {
      {At(""),
       "new.txt",
       0,
       {{"target exists", "no"},
        {"folder exists", "yes"},
        {"is a folder", "yes"},
        {"may create files in it", "yes"},
        {"new file may be created", "yes"}}},
      {At(""),
       "plan.txt",
       1,
       {{"target exists", "yes"},
        {"may create files in it", "yes"},
        {"new file may be created", "no"}}},
      {At("missing"),
       "x.txt",
       1,
       {{"target exists", "no"},
        {"folder exists", "no"},
        {"is a folder", "no"},
        {"may create files in it", "no"},
        {"new file may be created", "no"}}},
      {At("a-file"),
       "x.txt",
       1,
       {{"folder exists", "yes"},
        {"is a folder", "no"},
        {"may create files in it", "no"},
        {"new file may be created", "no"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.name);
    const Result r = Tool({"--tsv", "access", c.folder, c.name});
    EXPECT_EQ(r.status, c.status) << r.err;
    const auto answers = Answers(r.out);
    for (const auto& [question, answer] : c.answers) {
      // Just the questions named by the case are compared, so the tool may answer more of them. A
      // question that is absent shows as "(none)" in the failure instead of throwing from at().
      EXPECT_EQ(answers.count(question) ? answers.at(question) : "(none)", answer) << question;
    }
  }
}

#if !defined(_WIN32)
TEST_F(ToolTest, AccessAsAUserWhoMayNotCreateThere) {
  fs::create_directory(At("closed"));
  ASSERT_EQ(chmod(At("closed").c_str(), 0555), 0);
  if (!OpenToNobody()) GTEST_SKIP() << "nobody cannot reach " << work_;
  // Two different refusals: a folder whose mode forbids writing, and /proc, whose mode is not set
  // by the test and where the kernel lets no ordinary file be created.
  for (const std::string& folder : {At("closed"), std::string("/proc")}) {
    SCOPED_TRACE(folder);
    const Result r = Tool({"--tsv", "access", folder, "x.txt"}, {true, {}});
    // Status 1, not 2: the tool could answer the question, and the answer is no.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // Not const, because operator[] is used below. It adds an empty answer for a question that is
    // missing, and that then fails the comparison.
    auto answers = Answers(r.out);
    EXPECT_EQ(answers["folder exists"], "yes");
    EXPECT_EQ(answers["may create files in it"], "no");
    EXPECT_EQ(answers["new file may be created"], "no");
  }
}

TEST_F(ToolTest, AccessAndNameFitRefuseANameLinuxCannotHold) {
  // Linux file systems commonly allow 255 bytes in a name, so 300 is too long while the folder
  // itself is fine. The answers must keep the two apart: files may be created there, but not this
  // one.
  const std::string long_name(300, 'b');
  auto answers = Answers(Tool({"--tsv", "access", At(""), long_name}).out);
  EXPECT_EQ(answers["may create files in it"], "yes");
  EXPECT_EQ(answers["name fits the file system"], "no");
  EXPECT_EQ(answers["new file may be created"], "no");
  const Result fit = Tool({"name", "fit", ".", long_name, "prt"});
  EXPECT_EQ(fit.status, 1);
  // 251 bytes and the four of ".prt" make 255, the longest name allowed. The output is the
  // shortened base name without the extension, which is why the extension is added again when the
  // file is created below.
  EXPECT_EQ(fit.out, std::string(251, 'b') + "\n");
  // What fit answers can be created.
  Touch(At(std::string(251, 'b') + ".prt"));
  EXPECT_TRUE(fs::exists(FromU8(At(std::string(251, 'b') + ".prt"))));
}

TEST_F(ToolTest, AccessOfAReadOnlyTargetGivesTheCatalogueMessage) {
  Touch(At("locked.txt"));
  ASSERT_EQ(chmod(At("locked.txt").c_str(), 0444), 0);
  if (!OpenToNobody()) GTEST_SKIP() << "nobody cannot reach " << work_;
  const Result r = Tool({"--tsv", "access", At(""), "locked.txt"}, {true, {}});
  EXPECT_EQ(r.status, 1) << r.err;
  bool found = false;
  for (const auto& row : TsvRows(r.out)) {
    // The rows are searched directly because Answers drops the third column, where the message
    // stands.
    if (row.size() == 3 && row[0] == "target is read-only") {
      found = true;
      EXPECT_EQ(row[1], "yes");
      EXPECT_FALSE(row[2].empty()) << "no catalogue message";
    }
  }
  EXPECT_TRUE(found) << r.out;
}
#endif

// ---------------------------------------------------------------------------
// TSV, JSON and aligned output

#if !defined(_WIN32)
TEST_F(ToolTest, TsvEscapesNamesThatHoldTabsNewlinesAndBackslashes) {
  Touch(At("tab\there.txt"));
  Touch(At("new\nline.txt"));
  Touch(At("back\\slash.txt"));
  Touch(At("cr\rname.txt"));
  const Result r = Tool({"--tsv", "ls", At("")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "name");
  // The header is taken off before sorting; otherwise "name" would end up among the file names.
  // Sorting is needed because plain ls gives no fixed order.
  lines.erase(lines.begin());
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"back\\\\slash.txt", "cr\\rname.txt", "new\\nline.txt",
                                             "tab\\there.txt"}));
}

TEST_F(ToolTest, APersonsTableQuotesControlCharactersAndAlignsSizesRight) {
  Touch(At("tab\there.txt"));
  std::ofstream(FromU8(At("big.txt")), std::ios::binary) << std::string(12345, 'x');
  const Result r = Tool({"ls", "-l", "--sort", "name", At("")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // The size column is five wide because of 12345, after a gap of two blanks. The one-byte file
  // therefore has 2 + 4 = 6 blanks between "file" and its 1, as the next check expects.
  EXPECT_NE(lines[1].find("file  12345  "), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("file      1  "), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("'tab\\there.txt'"), std::string::npos) << lines[2];
  const auto json = nlohmann::json::parse(Tool({"--json", "name", "check", "a:b"}).out);
  EXPECT_EQ(json[0]["accepted"], false);
  const auto access = nlohmann::json::parse(Tool({"--json", "access", At(""), "x"}).out);
  EXPECT_EQ(access[0]["detail"], U8(FromU8(At("")) / "x"));  // no quotes in a value
}

TEST_F(ToolTest, NullEndedRecordsCarryNewlinesUnchanged) {
  Touch(At("new\nline.prt"));
  Touch(At("plain.prt"));
  // The short and the long spelling of the option, one of them with a sort as well. The records
  // are sorted here in both cases, so it is the separators and the raw newline that are tested,
  // not the order.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"ls", "-0", At("")},
        std::vector<std::string>{"ls", "--null", "--sort", "name", At("")}}) {
    const Result r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto records = Lines(r.out, '\0');
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<std::string>{"new\nline.prt", "plain.prt"}));
  }
  // JSON has its own framing, so asking for NUL ends as well is refused as bad usage.
  EXPECT_EQ(Tool({"--json", "ls", "-0", At("")}).status, 2);
}
#endif

TEST_F(ToolTest, TsvEscapesArgumentsToo) {
  // The folder part holds a backslash, the file part a tab.
  const Result r = Tool({"--tsv", "path", "split", "fol\\der/pl\tan"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Both cells are escaped in the same way as listed names: the one backslash of the folder comes
  // out as two, and the tab inside the file name as a backslash and a t. The only real tabs left
  // are the ones between the columns.
  EXPECT_EQ(r.out, "folder\tfile\nfol\\\\der\tpl\\tan\n");
}

TEST_F(ToolTest, JsonOfALongListingParses) {
  Touch(At("part.prt.2"));
  fs::create_directory(At("sub"));
  const Result r = Tool({"--json", "ls", "-l", "--sort", "name", At("")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0]["name"], "part.prt.2");
  EXPECT_EQ(rows[0]["type"], "file");
  // Compared with a number, so a size written as a JSON string would fail, as would a truth
  // written as text further down.
  EXPECT_EQ(rows[0]["size"], 1);
  EXPECT_EQ(rows[1]["type"], "folder");
  for (const auto& row : rows) {
    EXPECT_TRUE(std::regex_match(row["modified"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << row;
  }
  // Every table prints as JSON: stat's truths are booleans.
  const auto stat = nlohmann::json::parse(Tool({"--json", "stat", At("part.prt.2")}).out);
  EXPECT_EQ(stat[0]["file"], true);
  EXPECT_EQ(stat[0]["readable"], true);
}

TEST_F(ToolTest, TablesAlignWideAndAccentedNames) {
  const Result r =
      Tool({"name", "ext", "\xE6\x97\xA5\xE6\x9C\xAC.prt.3", "e\xCC\x81t\xC3\xA9.txt", "plan.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  // The second column starts after the same number of terminal columns:
  // 日本.prt.3 is 10 columns wide, été.txt 7 and plan.txt 8.
  const std::string cells[] = {"path", "\xE6\x97\xA5\xE6\x9C\xAC.prt.3", "e\xCC\x81t\xC3\xA9.txt",
                               "plan.txt"};
  // Widths in terminal columns, which differ from the bytes in cells: the two CJK characters take
  // two columns each but three bytes, so 4 + 6 = 10 columns and 12 bytes. In the accented name the
  // first accent is a combining mark that takes no column.
  const std::size_t widths[] = {4, 10, 7, 8};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_EQ(lines[i].compare(0, cells[i].size(), cells[i]), 0);
    std::size_t spaces = 0;
    while (lines[i][cells[i].size() + spaces] == ' ') ++spaces;
    // The cell is skipped by its bytes but counted by its columns. For the accented name 7 + 5
    // blanks make 12, for the header 4 + 8. Padding by bytes would put the second column at a
    // different place in each of these rows.
    EXPECT_EQ(widths[i] + spaces, 12u);  // the widest, 10, and two spaces
  }
}

// ---------------------------------------------------------------------------
// mkdirs, ls and tmp delete: what went wrong, said with the path

TEST_F(ToolTest, MkdirsRefusesWhatIsNotAFolder) {
  Touch(At("file"));
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {At("file"), "it exists and is not a folder"},
      {U8(FromU8(At("file")) / "a" / "b"), " is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Result r = Tool({"mkdirs", c.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot create folder '" + c.path + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The message must also name the file that is in the way. In the second case that is not the
    // path asked for but an ancestor two levels up, which a user could not tell from the first
    // half of the message.
    EXPECT_NE(r.err.find("'" + At("file") + "'"), std::string::npos) << r.err;
  }
  const std::string made = U8(FromU8(At("new")) / "a" / "b");
  EXPECT_EQ(Tool({"mkdirs", made}).status, 0);
  EXPECT_TRUE(fs::is_directory(FromU8(made)));
  EXPECT_EQ(Tool({"mkdirs", made}).status, 0);  // there already: done
}

TEST_F(ToolTest, ASingleAnswerIsJustTheValueAndTablesKeepTheirRows) {
  // Moves the temporary directory into the work folder. TMPDIR is what POSIX programs look at, TMP
  // and TEMP what Windows does; setting the three lets one test serve both.
  const How in_work{false, {{"TMPDIR", At("")}, {"TMP", At("")}, {"TEMP", At("")}}};
  const Result plain = Tool({"tmp", "create", "job", "--unique"}, in_work);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto lines = Lines(plain.out);
  ASSERT_EQ(lines.size(), 1u) << plain.out;
  EXPECT_TRUE(fs::is_directory(FromU8(lines[0]))) << lines[0];
  EXPECT_EQ(U8(FromU8(lines[0]).filename()).substr(0, 4), "job_");
  // The command that prints a bare value above gives a header and a row under --tsv, so a program
  // reading it finds the same shape as from other commands.
  const auto rows = TsvRows(Tool({"--tsv", "tmp", "create", "job2"}, in_work).out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"path", "name"}));
  EXPECT_EQ(rows[1][1], "job2");
}

TEST_F(ToolTest, MkdirsTakesARelativePathFromTheCurrentFolder) {
  How here;
  here.cwd = At("");
  // preferred_separator is a char on POSIX and a wchar_t on Windows; comparing it with a wide
  // literal compiles for both and yields a narrow separator for building the argument.
  const char sep = fs::path::preferred_separator == L'\\' ? '\\' : '/';
  const std::string relative = std::string("rel") + sep + "a" + sep + "b";
  const Result r = Tool({"mkdirs", relative}, here);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(work_ / "rel" / "a" / "b"));
}

#if !defined(_WIN32)
TEST_F(ToolTest, MkdirsOfADanglingLinkAndOfAChainNobodyMayMake) {
  // The link exists while its target does not, so a check that follows links would find nothing
  // there and yet creating the folder would fail. The message has to explain that case.
  ASSERT_EQ(symlink("nowhere", At("dangling").c_str()), 0);
  Result r = Tool({"mkdirs", At("dangling")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("a link whose target is missing"), std::string::npos) << r.err;

  fs::create_directory(At("closed"));
  ASSERT_EQ(chmod(At("closed").c_str(), 0555), 0);
  if (!OpenToNobody()) GTEST_SKIP() << "nobody cannot reach " << work_;
  r = Tool({"mkdirs", At("closed/a/b")}, {true, {}});
  EXPECT_EQ(r.status, 2);
  // Names closed/a, the first folder of the chain that could not be made, not the full path that
  // was asked for.
  EXPECT_NE(r.err.find("'" + At("closed/a") + "' could not be created: access is denied"),
            std::string::npos)
      << r.err;
}
#endif

TEST_F(ToolTest, ListingMessagesNameThePathAndTheReason) {
  Touch(At("plain.txt"));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"ls", At("plain.txt")}, 2, "cannot list '" + At("plain.txt") + "': not a folder"},
      {{"ls", "-R", At("plain.txt")}, 2, "cannot list '" + At("plain.txt") + "': not a folder"},
      {{"ls", ""}, 2, "cannot list '': the path is empty"},
      {{"ls", At("missing")}, 2, "cannot list '" + At("missing") + "': no such file or folder"},
      {{"tmp", "delete", At("plain.txt")},
       2,
       "cannot remove '" + At("plain.txt") + "': not a folder"},
      {{"tmp", "delete", At("missing")},
       1,
       "cannot remove '" + At("missing") + "': nothing is there"},
  };
  // Puts the temporary directory where the paths to be deleted lie, so the two delete cases are
  // answered by what is or is not at the path.
  const How in_work{false, {{"TMPDIR", At("")}, {"TMP", At("")}, {"TEMP", At("")}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const Result r = Tool(c.args, in_work);
    EXPECT_EQ(r.status, c.status);
    // A refusal leaves standard output empty, so a program reading it cannot mistake a message for
    // a name. The reason goes to standard error.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::exists(FromU8(At("plain.txt"))));
}

#if !defined(_WIN32)
TEST_F(ToolTest, ARootAsTheTemporaryDirectoryIsRefusedWithTheSettingToChange) {
  // With the root as temporary directory, an absolute path such as /srv/x would count as lying
  // inside it. The run is refused with 1 before the target matters, and the message names the
  // variable that has to be set.
  const Result r = Tool({"tmp", "delete", "/srv/x"}, {false, {{"TMPDIR", "/"}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("refused to remove '/srv/x': the temporary directory '/' is a file-system "
                       "root or the home folder; set TMPDIR"),
            std::string::npos)
      << r.err;
}

TEST_F(ToolTest, APartialRemovalNamesWhatStayed) {
  fs::create_directories(At("tree/locked"));
  fs::create_directories(At("tree/open"));
  Touch(At("tree/locked/kept"));
  Touch(At("tree/open/f"));
  for (const auto& entry : fs::recursive_directory_iterator(work_)) {
    // Hands the tree to nobody, so ownership is not what stops the removal. lchown changes a link
    // itself, not what it leads to, and changing owners needs root.
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  }
  // Removing a file needs write permission on its folder, not on the file. This mode thus protects
  // kept, while tree/open/f can go: a removal that stops halfway.
  ASSERT_EQ(chmod(At("tree/locked").c_str(), 0555), 0);
  if (!OpenToNobody()) GTEST_SKIP() << "nobody cannot reach " << work_;
  const Result r = Tool({"tmp", "delete", At("tree")}, {true, {{"TMPDIR", At("")}}});
  // Made writable again before the checks, so that the fixture can remove the tree whatever their
  // outcome.
  chmod(At("tree/locked").c_str(), 0755);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot remove all of '" + At("tree") + "': '" + At("tree/locked/kept") +
                       "' could not be removed: access is denied"),
            std::string::npos)
      << r.err;
}
#endif

// ---------------------------------------------------------------------------
// Exit status: one rule for every command

TEST_F(ToolTest, ExitStatusFollowsOneRule) {
  Touch(At("plan.txt"));
  // The rule under test: 0 when the request gave what was asked, 1 when it was well formed but the
  // answer is no (refused, not found, nothing to show), 2 when the input or the usage is wrong. So
  // ls with an extension nobody uses gives 1, with an unknown sort key 2.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"name", "validate", "pl:an", "txt"}, 1},  // refused
      {{"name", "validate", "plan", ".txt"}, 0},
      {{"name", "validate", "plan", ""}, 2},  // bad input
      {{"name", "check", "a:b"}, 1},
      {{"name", "clean", ""}, 1},  // nothing removed
      {{"name", "clean", "a:b"}, 0},
      {{"access", At(""), "plan.txt"}, 1},   // exists already
      {{"ls", "--ext", "none", At("")}, 1},  // nothing listed
      {{"ls", "--ext", "txt", At("")}, 0},
      {{"stat", At("missing")}, 1},  // not found
      {{"stat", At("plan.txt")}, 0},
      {{"ls", "--sort", "colour", At("")}, 2},  // bad usage
      {{"lss", At("")}, 2},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
  }
}

TEST_F(ToolTest, ATypoNamesTheUnknownCommandAndTheNearest) {
  // The cases cover a misspelt command, also behind a table option and inside a group, a word too
  // far from the commands to suggest one, a misspelt option, a path taken for an option and a
  // missing value. Whatever the message, the status is that of bad usage.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"lss", "/usr"}, "unknown command 'lss'; did you mean 'ls'?"},
      {{"--tsv", "stta", "x"}, "unknown command 'stta'; did you mean 'stat'?"},
      {{"name", "chek", "x"}, "unknown command 'name chek'; did you mean 'name check'?"},
      {{"frobnicate"}, "unknown command 'frobnicate'; the commands are"},
      {{"ls", "--lates", "."}, "halvexfs: ls: unknown option '--lates'; did you mean '--latest'?"},
      {{"stat", "-dash.prt"},
       "halvexfs: stat: unknown option '-dash.prt'; to name a path that begins with '-', put '--' "
       "in front of it (halvexfs stat -- -dash.prt)"},
      {{"path", "join", "/srv"}, "halvexfs: path join: NAME is required"},
      {{"tmp", "create", ""},
       "halvexfs: tmp create: cannot create '' in the temporary directory: "
       "the name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = Tool(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A command line that names a command builds that command's group alone; any
// other (help above all, whatever table option stands in front) shows them all.
TEST_F(ToolTest, TheHelpListsEveryCommand) {
  const std::vector<std::vector<std::string>> calls = {
      {"--help"}, {"--tsv", "--help"}, {"--json", "--help"}};
  for (const auto& args : calls) {
    SCOPED_TRACE(args.front() + " " + args.back());
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* command : {"path", "name", "stat", "mkdirs", "tmp", "access", "prune", "ls",
                                "dlname", "prefs", "stream"}) {
      // The line start, the two blanks and the blank after the name make the match exact.
      // Searching for "name" alone would already succeed on "dlname" or on a word in a
      // description.
      EXPECT_NE(r.out.find("\n  " + std::string(command) + " "), std::string::npos)
          << command << " is missing:\n"
          << r.out;
    }
  }
}

// ---------------------------------------------------------------------------
// The plain lines: path join and stat

// `path join FOLDER NAME` and `stat PATH` are answered without the parser;
// the parser's answer to the same values after "--" is what they must give,
// for a command's name, an empty value or a DLName path among them too. What
// is not such a plain line (an option, "--", help, a value too many or too
// few) still gets the parser's answer and messages.
TEST_F(ToolTest, APlainLineAnswersAsTheParserDoes) {
  Touch(At("plan.txt"));
  const struct {
    std::vector<std::string> values;  // after the command
    int status;
  } plain_lines[] = {
      {{"path", "join", "/srv/data", "plan.txt"}, 0},
      {{"path", "join", "/srv/data/", "plan.txt"}, 0},
      {{"path", "join", "", "plan.txt"}, 0},
      {{"path", "join", "/srv", ""}, 0},
      {{"path", "join", "split", "join"}, 0},
      {{"path", "join", "path", "stat"}, 0},
      {{"path", "join", "a b", "c=d"}, 0},
      {{"path", "join", "été", "€.txt"}, 0},
      {{"path", "join", "C:\\work", "x"}, 0},
      {{"stat", At("plan.txt")}, 0},
      {{"stat", At("missing")}, 1},
      {{"stat", "tmp"}, 1},
      {{"stat", ""}, 1},
      {{"stat", "XEBDLN://NO_SUCH_NAME/x"}, 1},
  };
  for (const auto& c : plain_lines) {
    std::vector<std::string> parsed = c.values;
    // "--" goes behind the command, which is two words for path join and one for stat. "path join
    // a b" thus becomes "path join -- a b", and "stat f" becomes "stat -- f".
    parsed.insert(parsed.begin() + (parsed[0] == "path" ? 2 : 1), "--");
    std::string shown;
    for (const std::string& a : c.values) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const Result plain = Tool(c.values);
    const Result by_parser = Tool(parsed);
    // Checked against a fixed status as well as against the other run: two runs that fail in the
    // same way would agree with each other and prove nothing.
    EXPECT_EQ(plain.status, c.status) << plain.out << plain.err;
    EXPECT_EQ(plain.status, by_parser.status);
    EXPECT_EQ(plain.out, by_parser.out);
    EXPECT_EQ(plain.err, by_parser.err);
  }
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  } parser_lines[] = {
      {{"path", "join", "a", "b", "c"},
       2,
       "",
       "halvexfs: path join: The following argument was not expected: c"},
      {{"path", "join", "-x", "b"},
       2,
       "",
       "halvexfs: path join: unknown option '-x'; to name a path that begins with '-', put '--' "
       "in front of it (halvexfs path join -- -x)"},
      {{"path", "join", "a", "--"}, 2, "", "halvexfs: path join: NAME is required"},
      {{"path", "join", "a", "--help"}, 0, "Usage: halvexfs path join [OPTIONS] FOLDER NAME", ""},
      {{"path", "join", "-h", "b"}, 0, "Usage: halvexfs path join [OPTIONS] FOLDER NAME", ""},
      {{"stat", "-x"},
       2,
       "",
       "halvexfs: stat: unknown option '-x'; to name a path that begins with '-', put '--' in "
       "front of it (halvexfs stat -- -x)"},
      {{"stat", "--"}, 2, "", "halvexfs: stat: PATH is required"},
      {{"stat", "--help"}, 0, "Usage: halvexfs stat [OPTIONS] PATH...", ""},
      {{"--tsv", "stat", At("plan.txt")}, 0, "\tsize\t", ""},
      {{"stat", At("plan.txt"), At("missing")}, 1, "missing", ""},
  };
  for (const auto& c : parser_lines) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Both streams are searched for a piece of text, not compared whole, so the rest of a help
    // page or table may change without breaking these cases.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// ---------------------------------------------------------------------------
// stat

#if !defined(_WIN32)
TEST_F(ToolTest, StatAsksAboutThePathAsGiven) {
  // A backslash is a file-name character here: the file is back\slash.txt
  // in weird/, and nobody may not write it. weird/back/slash.txt, which a
  // split at the backslash would ask about, is writable by anyone.
  fs::create_directories(At("weird/back"));
  Touch(At("weird/back\\slash.txt"));
  Touch(At("weird/back/slash.txt"));
  // The two files get opposite modes, so the answer shows which was asked about: read-only is yes
  // for the file given and would be no for the one in weird/back.
  ASSERT_EQ(chmod(At("weird/back\\slash.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(At("weird/back/slash.txt").c_str(), 0666), 0);
  if (!OpenToNobody()) GTEST_SKIP() << "nobody cannot reach " << work_;
  // OpenToNobody does not reach down to these two folders. Their modes are set outright because
  // the umask may have kept others out when they were made, and then stat would fail for the wrong
  // reason.
  ASSERT_EQ(chmod(At("weird").c_str(), 0755), 0);
  ASSERT_EQ(chmod(At("weird/back").c_str(), 0755), 0);
  const Result r = Tool({"--tsv", "stat", At("weird/back\\slash.txt")}, {true, {}});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = TsvRows(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], "read-only");
  EXPECT_EQ(rows[1][2], "yes");
}
#endif

TEST_F(ToolTest, StatGivesServiceFormsToAPersonAndBytesAndIsoToPrograms) {
  std::ofstream(FromU8(At("plan.txt")), std::ios::binary) << std::string(22, 'x');
  // The short form has two-digit year, month and day and no seconds or offset. It is searched for
  // within the table, while the ISO form below must match its cell from end to end.
  const std::regex service_form(R"(\d\d/\d\d/\d\d \d\d:\d\d)");
  const std::regex iso_form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  const Result plain = Tool({"stat", At("plan.txt")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("size KiB"), std::string::npos) << plain.out;
  EXPECT_TRUE(std::regex_search(plain.out, service_form)) << plain.out;
  // For TSV the ISO form is the default, so the run with --iso and the run without it must pass
  // the same checks.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tsv", "stat", At("plan.txt")},
        {"--tsv", "stat", "--iso", At("plan.txt")}}) {
    const Result r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = TsvRows(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][3], "size");
    EXPECT_EQ(rows[1][3], "22");  // bytes, not 0 KiB
    EXPECT_TRUE(std::regex_match(rows[1][4], iso_form)) << rows[1][4];
    EXPECT_TRUE(std::regex_match(rows[1][5], iso_form)) << rows[1][5];
  }
  const auto json = nlohmann::json::parse(Tool({"--json", "stat", At("plan.txt")}).out);
  EXPECT_EQ(json[0]["size"], 22);
}

// ---------------------------------------------------------------------------
// ls for CAD folders

class ListingTest : public ToolTest {
 protected:
  void SetUp() override {
    // Comes first because it makes the work folder that the files below go into.
    ToolTest::SetUp();
    // A small CAD folder: a part with and without version numbers, an extension in two cases, two
    // names whose numbers sort differently as text, and a name with no extension. plate.prt.1 and
    // plate.PRT.10 differ in their number too, so they stay two files where case is ignored.
    for (const char* name : {"bracket.prt", "bracket.prt.2", "bracket.prt.3", "plate.prt.1",
                             "plate.PRT.10", "part10.txt", "part2.txt", "notes"}) {
      Touch(At(name));
    }
    fs::create_directories(At("sub/deeper"));
    Touch(At("sub/shaft.prt.4"));
    Touch(At("sub/deeper/shaft.prt.1"));
  }

  // Runs a listing that must succeed without a message and returns its lines. They are sorted by
  // bytes unless sorted is false, which the tests of the tool's own order pass. The checks are not
  // fatal, so a failed run still returns what it printed.
  std::vector<std::string> Listed(const std::vector<std::string>& args, bool sorted = true) {
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress line when standard error is no terminal
    auto lines = Lines(r.out);
    if (sorted) std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(ListingTest, LatestKeepsOneLinePerPart) {
  // bracket.prt without a number ranks below .2 and .3. plate.PRT.10 is missing because the
  // extension is matched with case here, which leaves plate.prt.1 as the latest of its part.
  EXPECT_EQ(Listed({"ls", "--latest", "--ext", "prt", At("")}),
            (std::vector<std::string>{"bracket.prt.3", "plate.prt.1"}));
  // --ignore-case widens the extension filter but does not merge parts: plate.PRT and plate.prt
  // remain two parts, each with a latest version of its own.
  EXPECT_EQ(Listed({"ls", "--latest", "--ext", "prt", "--ignore-case", At("")}),
            (std::vector<std::string>{"bracket.prt.3", "plate.PRT.10", "plate.prt.1"}));
  EXPECT_EQ(Listed({"ls", "--ext", "PRT", "--ignore-case", At("")}),
            (std::vector<std::string>{"bracket.prt", "bracket.prt.2", "bracket.prt.3",
                                      "plate.PRT.10", "plate.prt.1"}));
}

TEST_F(ToolTest, LatestCountsRegularFilesOnlyAndKeepsEqualVersions) {
  // Versions compare as numbers: 10 beats 9, though "9" is the greater text. 03 and 3 are the same
  // version, so both are the latest of a.prt and just a.prt.1 is older than them.
  for (const char* name : {"bracket.prt.9", "bracket.prt.10", "a.prt.03", "a.prt.3", "a.prt.1"}) {
    Touch(At(name));
  }
  // Would be the highest version if folders counted. It must neither be listed nor push
  // bracket.prt.10 out of first place; the dangling link numbered 12 tests the same.
  fs::create_directory(At("bracket.prt.11"));
#if !defined(_WIN32)
  ASSERT_EQ(symlink("nowhere", At("bracket.prt.12").c_str()), 0);
  ASSERT_EQ(symlink("a.prt.1", At("a.prt.2").c_str()), 0);  // a link to a version counts
#endif
  const struct {
    const char* option;
    std::vector<std::string> listed;
  } cases[] = {
    {"--latest", {"a.prt.03", "a.prt.3", "bracket.prt.10"}},
#if !defined(_WIN32)
    {"--older", {"a.prt.1", "a.prt.2", "bracket.prt.9"}},
#else
    {"--older", {"a.prt.1", "bracket.prt.9"}},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const Result r = Tool({"ls", c.option, At("")});
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.listed);
  }
}

// --latest and --older print each of their names once, in the order the
// folder gives them, as plain ls does: a folder of thousands of names whose
// parts' versions lie scattered through it, with or without the NUL ends.
TEST_F(ToolTest, LatestAndOlderPrintInTheFoldersOrder) {
  std::set<std::string> latest;
  for (int part = 0; part < 500; ++part) {
    // One to five versions in turn, so five parts in a row have 15 files, 5 of them latest and 10
    // older. Over 500 parts that makes 1500 files; with the 500 documents the folder holds 2000
    // names, 1000 latest and 1000 older.
    const int versions = 1 + part % 5;
    for (int v = 1; v <= versions; ++v) {
      const std::string name = "p" + std::to_string(part) + ".prt." + std::to_string(v);
      Touch(At(name));
      if (v == versions) latest.insert(name);
    }
    Touch(At("doc" + std::to_string(part) + ".pdf"));
    // A name without a version number has no rival and counts as its own latest, so it belongs to
    // --latest and not to --older.
    latest.insert("doc" + std::to_string(part) + ".pdf");
  }
  const Result all = Tool({"ls", At("")});
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> in_order[2];  // the older, the latest
  // count is 0 or 1 for a set and serves as the index. Plain ls is thus split into two lists that
  // keep the folder's order, and these are what the two options must print.
  for (const std::string& name : Lines(all.out)) in_order[latest.count(name)].push_back(name);
  // Guards the comparison below: a listing that left out some of the latest names would otherwise
  // lower the expectation along with the result.
  ASSERT_EQ(in_order[1].size(), latest.size());
  for (const bool null : {false, true}) {
    for (const bool newest : {true, false}) {
      SCOPED_TRACE(std::string(newest ? "--latest" : "--older") + (null ? " -0" : ""));
      std::vector<std::string> args = {"ls", newest ? "--latest" : "--older", At("")};
      if (null) args.insert(args.begin() + 1, "-0");
      const Result r = Tool(args);
      EXPECT_EQ(r.status, 0) << r.err;
      // Compared without sorting, since the order is the point of the test.
      EXPECT_EQ(Lines(r.out, null ? '\0' : '\n'), in_order[newest ? 1 : 0]);
    }
  }
}

// Each folder's versions are ranked apart and printed with their folder's
// path; with -l each keeps its own status.
TEST_F(ToolTest, LatestOfEachFolderOfATreeWithItsPathAndStatus) {
  fs::create_directory(At("sub"));
  for (const char* name : {"a.prt.1", "a.prt.2", "sub/a.prt.5", "sub/a.prt.4"}) {
    std::ofstream(FromU8(At(name)), std::ios::binary) << name;  // sizes 7 and 11
  }
  // Two days apart, so that their modification times print differently.
  const fs::path older = FromU8(At("sub/a.prt.5"));
  // Makes version 5 older in time than version 4 beside it. It must still be chosen, so the rank
  // comes from the number and not from the date.
  fs::last_write_time(older, fs::last_write_time(older) - std::chrono::hours(48));
  const char sep = fs::path::preferred_separator == L'\\' ? '\\' : '/';
  const std::string sub = std::string("sub") + sep + "a.prt.5";
  Result r = Tool({"ls", "-R", "--latest", At("")});
  EXPECT_EQ(r.status, 0) << r.err;
  auto lines = Lines(r.out);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"a.prt.2", sub}));
  r = Tool({"--tsv", "ls", "-R", "-l", "--latest", At("")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string sub_field;  // as --tsv writes it: a backslash doubled
  for (const char c : sub) sub_field += c == '\\' ? std::string(2, c) : std::string(1, c);
  std::map<std::string, std::string> fields;  // name => what stands in front of it
  std::set<std::string> times;
  for (const std::string& line : Lines(r.out)) {
    // The search for the tab starts at 5, past the one behind "type" or "file" at index 4, and so
    // finds the one after the size. What stands before time is then "file\t7\t", and the rest up
    // to the name is the modification time. This relies on a first field of four letters, so a
    // folder row would not be cut correctly.
    const std::size_t name = line.rfind('\t') + 1, time = line.find('\t', 5) + 1;
    fields[line.substr(name)] = line.substr(0, time);
    times.insert(line.substr(time, name - time));
  }
  EXPECT_EQ(times.size(), 3u) << "the header's and each file's own time: " << r.out;
  EXPECT_EQ(fields,
            (std::map<std::string, std::string>{
                {"name", "type\tsize\t"}, {"a.prt.2", "file\t7\t"}, {sub_field, "file\t11\t"}}))
      << r.out;
}

#if !defined(_WIN32)
TEST_F(ToolTest, SortByTimeComparesFractionsOfASecond) {
  const struct {
    const char* name;
    long nanoseconds;
  } files[] = {{"a", 100000000}, {"b", 900000000}, {"c", 500000000}};
  for (const auto& f : files) {
    Touch(At(f.name));
    // The three files share the same whole second and differ in the fraction: .1, .9 and .5. The
    // first entry of the pair is the access time, the second the modification time.
    const timespec times[2] = {{1700000000, f.nanoseconds}, {1700000000, f.nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, At(f.name).c_str(), times, 0), 0);
  }
  const Result r = Tool({"ls", "--sort", "time", At("")});
  EXPECT_EQ(r.status, 0) << r.err;
  // Newest first. The expected order is not the order of the names, so a sort that saw just equal
  // seconds and fell back on names would fail.
  EXPECT_EQ(r.out, "b\nc\na\n");
}
#endif

TEST_F(ListingTest, SeveralFoldersAndExtensionsWrittenWithADot) {
  // With more than one folder given, each name is printed with the folder it was found in, joined
  // as the path class joins it on this platform.
  const auto in = [&](const char* folder, const char* name) {
    return U8(FromU8(At(folder)) / name);
  };
  EXPECT_EQ(
      Listed({"ls", "--ext", " .prt, txt", "--latest", At("sub"), At("")}),
      (std::vector<std::string>{in("", "bracket.prt.3"), in("", "part10.txt"), in("", "part2.txt"),
                                in("", "plate.prt.1"), in("sub", "shaft.prt.4")}));
}

// What a folder holds, by name, with the content of each file.
std::map<std::string, std::string> Holdings(const fs::path& folder) {
  std::map<std::string, std::string> held;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = U8(entry.path().filename());
    // The link test comes first because is_directory follows links, so a link to a folder would
    // otherwise be recorded as a folder. The map goes one level deep and says nothing about what
    // lies in subfolders.
    held[name] = entry.is_symlink()     ? "link"
                 : entry.is_directory() ? "folder"
                                        : ReadAll(entry.path());
  }
  return held;
}

TEST_F(ToolTest, PruneKeepsTheHighestVersionsOfEachPartAndNothingElseChanges) {
  fs::create_directory(At("parts"));
  // With --keep 2, bracket keeps 10 and 9 and loses 2 and 1. For plate, 03 and 3 are one version,
  // so the two highest are 3 and 2: three files stay and only plate.prt.1 goes. The unnumbered
  // bracket.prt is not touched.
  for (const char* name : {"bracket.prt", "bracket.prt.1", "bracket.prt.2", "bracket.prt.10",
                           "bracket.prt.9", "plate.prt.03", "plate.prt.3", "plate.prt.1",
                           "plate.prt.2", "shaft.prt.4", "notes.txt", "drawing.drw.1"}) {
    Touch(At(std::string("parts/") + name));
  }
  Touch(At("outside.prt.1"));
  fs::create_directory(At("parts/bracket.prt.0"));  // a folder with a versioned name
#if !defined(_WIN32)
  ASSERT_EQ(symlink(At("outside.prt.1").c_str(), At("parts/shaft.prt.1").c_str()), 0);
#endif
  // Recorded with the file contents, so the comparisons further down notice a file that was
  // changed or replaced, not merely one that is gone.
  const auto before = Holdings(work_ / "parts");
  const auto in_parts = [&](const char* name) { return U8(FromU8(At("parts")) / name); };
  const std::string expected = in_parts("bracket.prt.1") + "\n" + in_parts("bracket.prt.2") + "\n" +
                               in_parts("plate.prt.1") + "\n";

  // Without --yes the command prints what would go and removes nothing. The names on standard
  // output are the same as in the real run, and the remark that it was a dry run goes to standard
  // error.
  const Result dry = Tool({"prune", "--keep", "2", At("parts")});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, expected);
  EXPECT_NE(dry.err.find("dry run: nothing was removed"), std::string::npos) << dry.err;
  EXPECT_EQ(Holdings(work_ / "parts"), before);

  const Result done = Tool({"prune", "--keep", "2", "--yes", At("parts")});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, expected);
  // The expected state is worked out from the state before, less the three names. Whatever else is
  // missing, added or altered makes the maps differ.
  auto after = before;
  for (const char* gone : {"bracket.prt.1", "bracket.prt.2", "plate.prt.1"}) after.erase(gone);
  EXPECT_EQ(Holdings(work_ / "parts"), after);
  EXPECT_TRUE(fs::exists(FromU8(At("outside.prt.1"))));

  EXPECT_EQ(Tool({"prune", "--keep", "2", "--yes", At("parts")}).status, 1);  // nothing left to do
  EXPECT_EQ(Tool({"prune", "--keep", "0", At("parts")}).status, 2);
}

TEST_F(ListingTest, PathCommandsTakeADLNamePathOnlyWhenToldSo) {
  fs::create_directory(At("cfg"));
  // Defines the name PARTS for the sub folder. The file takes effect because XEBSettingsDir points
  // to cfg for these runs.
  std::ofstream(FromU8(At("cfg/DLNameDefinitions.txt")), std::ios::binary)
      << "PARTS=" << At("sub") << "\n";
  const How with_parts{false, {{"XEBSettingsDir", At("cfg")}, {"XEBDLNameDefinitions", ""}}};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"ls", "XEBDLN://PARTS"}, {"ls", "--dlname", "PARTS"}}) {
    const Result r = Tool(args, with_parts);
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"deeper", "shaft.prt.4"}));
  }
  const Result stat = Tool({"--tsv", "stat", "--dlname", "PARTS/shaft.prt.4"}, with_parts);
  EXPECT_EQ(stat.status, 0) << stat.err;
  // The row after the header, second column. at() throws when the output is shorter than expected,
  // which googletest reports as a failure of the test, where [] would read past the end.
  EXPECT_EQ(TsvRows(stat.out).at(1).at(1), "yes");
  // A plain path is never taken for one: there is no folder PARTS here.
  EXPECT_EQ(Tool({"ls", "PARTS"}, with_parts).status, 2);
  const Result unknown = Tool({"ls", "XEBDLN://NOPE/x"}, with_parts);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("cannot resolve the DLName path 'XEBDLN://NOPE/x'"), std::string::npos)
      << unknown.err;
}

TEST_F(ListingTest, SortsNaturallyAndByVersion) {
  // The lines are taken unsorted. Natural order puts 2 before 10; by bytes part10.txt would come
  // first, because '1' is below '2'.
  EXPECT_EQ(Listed({"ls", "--ext", "txt", "--sort", "name", At("")}, false),
            (std::vector<std::string>{"part2.txt", "part10.txt"}));
  EXPECT_EQ(
      Listed({"ls", "--ext", "prt", "--sort", "version", At("")}, false),
      (std::vector<std::string>{"bracket.prt", "bracket.prt.2", "bracket.prt.3", "plate.prt.1"}));
}

TEST_F(ListingTest, RecursionGivesPathsRelativeToTheFolderAndNeverEntersALink) {
#if !defined(_WIN32)
  ASSERT_EQ(symlink(At("sub").c_str(), At("link").c_str()), 0);
#endif
  const char sep = fs::path::preferred_separator == L'\\' ? '\\' : '/';
  const std::string sub = std::string("sub") + sep;
  const std::string deeper = sub + "deeper" + sep;
  std::vector<std::string> latest{"bracket.prt.3", "plate.prt.1", deeper + "shaft.prt.1",
                                  sub + "shaft.prt.4"};
  // Listed returns its lines in byte order, so the expectation is put in the same order. It holds
  // shaft.prt twice because versions are ranked within their own folder: the 4 in sub does not
  // displace the 1 in deeper.
  std::sort(latest.begin(), latest.end());
  // The folder is named through "..", yet the names printed are relative to it and carry no trace
  // of how it was written.
  EXPECT_EQ(Listed({"ls", "-R", "--ext", "prt", "--latest", At("sub/..")}), latest);
  const auto all = Listed({"ls", "--recursive", At("")});
  EXPECT_EQ(std::count(all.begin(), all.end(), sub + "shaft.prt.4"), 1);
#if !defined(_WIN32)
  EXPECT_EQ(std::count(all.begin(), all.end(), "link"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "link/shaft.prt.4"), 0);
#endif
  // Eight files and sub make 9 entries, deeper and shaft.prt.4 in sub 2 more, and the file in
  // deeper 1, so 12. The link adds one on POSIX: 13 + 1 - 1 = 13 there and 13 + 0 - 1 = 12 on
  // Windows.
  EXPECT_EQ(all.size(), 13u + (sep == '/' ? 1 : 0) - 1);
}

TEST_F(ListingTest, LongFormGivesTypeSizeTimeAndName) {
  const Result r = Tool({"--tsv", "ls", "-l", "--sort", "name", "--ext", "", At("")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = TsvRows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;  // header, notes and sub
  EXPECT_EQ(rows[0], (std::vector<std::string>{"type", "size", "modified", "name"}));
  EXPECT_EQ(rows[1][0], "file");
  EXPECT_EQ(rows[1][1], "1");
  EXPECT_EQ(rows[1][3], "notes");
  EXPECT_EQ(rows[2][0], "folder");
  EXPECT_EQ(rows[2][3], "sub");
}

#if !defined(_WIN32)
// A chain of depth folders named name below top, made through handles so
// that it may go deeper than PATH_MAX; a file f at the bottom.
bool MakeDeepChain(const fs::path& top, const std::string& name, int depth) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    // mkdirat and openat take a name relative to the open folder, so no call gets a path longer
    // than one name. A failure of either gives -1, which ends the loop once the parent is closed.
    const int next = mkdirat(fd, name.c_str(), 0755) == 0
                         ? openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY)
                         : -1;
    // Closed on success and on failure alike, so at most two folders are open at a time whatever
    // the depth, and the limit on open files is not reached.
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL, 0644);
  close(fd);
  if (file < 0) return false;
  close(file);
  return true;
}

TEST_F(ToolTest, RecursiveListingGoesDeeperThanPathMaxOnASmallStack) {
  const struct {
    std::string name;
    // Two ways to a long path: many short names, 2500 * 2 = 5000 bytes, and few long ones, 20 *
    // 251 = 5020 bytes. Both pass the 4096 of Linux's PATH_MAX, which the assertion below
    // confirms.
    int depth;
  } cases[] = {{"a", 2500}, {std::string(250, 'n'), 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const fs::path top = work_ / std::to_string(c.depth);
    fs::create_directory(top);
    ASSERT_TRUE(MakeDeepChain(top, c.name, c.depth));
    ASSERT_GT((c.name.size() + 1) * c.depth, std::size_t{PATH_MAX});
    std::vector<std::string> expected;
    std::string path;
    // Builds the expected lines in print order: a folder comes before what it holds. With one
    // entry per folder there is just one possible order, so nothing is sorted.
    for (int i = 0; i < c.depth; ++i) {
      path += (i == 0 ? "" : "/") + c.name;
      expected.push_back(path);
    }
    expected.push_back(path + "/f");
    // Nothing recurses on the depth: a stack of 256 KiB is plenty.
    How small_stack;
    small_stack.stack_bytes = 256 * 1024;
    const Result r = Tool({"ls", "-R", U8(top)}, small_stack);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Compares inside EXPECT_TRUE so that a failure prints a count and not thousands of very long
    // lines.
    EXPECT_TRUE(Lines(r.out) == expected) << Lines(r.out).size() << " lines";
    // The tool removes the chain itself, with the work folder as its temporary directory, so it is
    // taken down before the next case and the fixture's own removal.
    RunTool({"tmp", "delete", U8(top)}, scratch_, {false, {{"TMPDIR", At("")}}});
  }
}

TEST_F(ToolTest, AWriteErrorOnStandardOutputIsAFailure) {
  Touch(At("plan.txt"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"ls", At("")},
                                               {"--json", "ls", "-R", At("")},
                                               {"path", "join", "/srv", "x"},
                                               {"name", "ext", "a.prt.3"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    How full;
    // Writes to this device fail as if the disk were full. As output is usually buffered, the
    // error may appear only at the final flush, so the tool has to check there as well.
    full.out_to = "/dev/full";
    const Result r = Tool(args, full);
    EXPECT_EQ(r.status, 2);
    // Compared whole: one message, in the same words for the list, the JSON, the plain join and
    // the table.
    EXPECT_EQ(r.err, "halvexfs: write error: No space left on device\n");
  }
}

TEST_F(ToolTest, AFolderThatCannotBeListedIsAnErrorNotAGap) {
  fs::create_directories(At("tree/locked/inner"));
  fs::create_directories(At("tree/open"));
  Touch(At("tree/open/kept.prt"));
  // Mode 0 stops nobody from opening the folder, while its name is still visible in tree. Root
  // would read it regardless, hence the run as nobody.
  ASSERT_EQ(chmod(At("tree/locked").c_str(), 0), 0);
  if (!OpenToNobody()) GTEST_SKIP() << "nobody cannot reach " << work_;
  ASSERT_EQ(chmod(At("tree").c_str(), 0755), 0);
  ASSERT_EQ(chmod(At("tree/open").c_str(), 0755), 0);
  const Result r = Tool({"ls", "-R", At("tree")}, {true, {}});
  // Opened again before the checks so that the fixture can enter the folder and remove inner.
  chmod(At("tree/locked").c_str(), 0755);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("halvexfs: ls: cannot list '" + At("tree/locked") + "': access is denied"),
            std::string::npos)
      << r.err;
  auto lines = Lines(r.out);
  std::sort(lines.begin(), lines.end());
  // The error does not end the listing: locked itself is named, its contents are not, and the
  // folder beside it is listed in full. Status 2 tells a program that the list is incomplete.
  EXPECT_EQ(lines, (std::vector<std::string>{"locked", "open", "open/kept.prt"}));
}
#endif

}  // namespace
