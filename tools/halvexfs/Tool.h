// What every command group of halvexfs shares: the exit status, the output
// styles and the way a failure is told. A new group is one file,
// <Group>Commands.cpp, with an Add<Group>Commands function declared at the end
// of this header and called once in main.cpp.
//
// Exit status, the same rule for every command:
//   0  yes, or done;
//   1  a well-formed "no": refused, not found, nothing to do (Tool::No,
//      Tool::Refuse, or a service's S_FALSE through Tool::Report);
//   2  a failure or bad usage (Tool::Fail, a failed result through
//      Tool::Report, or a parse error).
// A later answer never lowers the status: a failure stays 2.
//
// Messages go to standard error, one line each, as
//   halvexfs: <command>: <what>: <reason in words> (<CODE>, 0x........)
// where <what> names the path or value concerned quoted with Quote() (say
// "cannot list " + Quote(dir)) and the part in brackets comes only with a
// result code. Reason(hr) gives that tail; Explain(path, hr) a better reason
// for a path that failed ("not a folder" where the code says only "not found").
//
// Output: one record a line. A Table prints
//   aligned   for a person: columns padded by display width (a CJK character
//             takes two columns, a combining accent none);
//   --tsv     tab-separated with a header line; a tab, newline, carriage
//             return or backslash inside a field is written as a backslash
//             and t, n, r or a second backslash (TsvField), so every
//             record is one line;
//   --json    one JSON array holding one object per row, keys from the header
//             (JsonKey: "size KiB" becomes "size_kib"); Cell::Number and
//             Cell::Truth give JSON numbers and booleans, Cell::None null.
// A command that prints one plain line (path join, name check) prints it in
// every style. Tables and listings write standard output through one buffer
// (Out()), flushed in large blocks and at exit; a command that also writes
// std::cout calls Out().Flush() first to keep the order.
#pragma once

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace halvexfs {

enum ExitStatus { kExitOk = 0, kExitNo = 1, kExitFailure = 2 };

enum class Style { kAligned, kTsv, kJson };

struct Tool {
  bool tsv = false;   // --tsv
  bool json = false;  // --json
  int exit_status = kExitOk;

  Style style() const { return json ? Style::kJson : tsv ? Style::kTsv : Style::kAligned; }

  // A well-formed negative answer: status 1 unless it is 2 already.
  void No();
  // A refusal told on standard error ("halvexfs: <command>: <what>"), status 1.
  void Refuse(const std::string& command, const std::string& what);
  // A failure without a result code, status 2.
  void Fail(const std::string& command, const std::string& what);
  // A failure with its code: "<what>: <Reason(hr)>", status 2.
  void Fail(const std::string& command, const std::string& what, HRESULT hr);
  // The outcome of one service call: a failure is told as Fail(command,
  // what, hr) (what empty: the code's words alone); S_FALSE gives status 1.
  void Report(const std::string& command, HRESULT hr, const std::string& what = "");
};

// The name of a result code (E_FAIL, ...) or its hexadecimal value.
std::string ResultName(HRESULT hr);
// What a result code means, in words.
std::string ResultWords(HRESULT hr);
// "<words> (<NAME>, 0x........)", or "<words> (0x........)" for a code
// without a name.
std::string Reason(HRESULT hr);
// The reason a call about path failed with hr, looking at what is there when
// the code alone would mislead: "not a folder" for a file where a folder was
// needed, "a link whose target is missing", else Reason(hr).
std::string Explain(const std::string& path, HRESULT hr);
// text between single quotes, as coreutils quotes a file name: a quote inside
// becomes '\'', a control character its escape (\n, \t, \x1b).
std::string Quote(std::string_view text);

// What is wrong with the settings folder that XEBSettingsDir names ("...
// names 'x', which is not a folder"), for a message; empty when the variable
// is not set or names a folder or nothing yet.
std::string SettingsFolderProblem();

// folder joined with path (relative to it) by the native separator, which is
// added only when folder does not end in one; either alone when the other is
// empty.
std::string Joined(const std::string& folder, std::string_view path);

// The real path that a path argument names: the argument itself, or, when
// it is written as a DLName path in the explicit form (XEBDLN://PARTS/sub)
// or dlname is set (--dlname: PARTS/sub), the real path of that DLName path.
// False, with the refusal told (status 1), when the DLName path does not
// resolve. Nothing is ever guessed from a plain path.
bool RealPathOf(Tool& tool, const std::string& command, const std::string& argument, bool dlname,
                std::string& real);

// Text from the command line (UTF-8) and back.
inline XEBUnicodeString Text(const std::string& s) { return XEBUnicodeString(s.c_str()); }
inline std::string Narrow(const XEBUnicodeString& s) { return s.ConvertToChar(); }
// Appends the narrow form of s (the bytes of the file name it came from) to
// out, converting in place: no copy is cached on s unless it holds a lone
// surrogate, which only the cached form carries back byte for byte.
void AppendNarrow(std::string& out, const XEBUnicodeString& s);

// The columns a terminal gives UTF-8 text (bytes that are not UTF-8 take
// one each, control characters none).
std::size_t DisplayWidth(std::string_view utf8);
// A TSV field: a tab, newline, carriage return or backslash written as a
// backslash and t, n, r or a second backslash (PostgreSQL's text format).
std::string TsvField(std::string_view text);
// A JSON key for a column header: lower case, runs of anything but letters
// and digits as one _.
std::string JsonKey(std::string_view header);
// A time as ISO 8601 in the local time zone with its offset,
// 2024-03-05T14:07:09+01:00 (through the platform's clock); "-" when it
// cannot be represented.
std::string IsoTime(std::int64_t seconds);

// Standard output, buffered in large blocks; flushed when full and at exit.
class Output {
 public:
  std::string& buffer() { return buffer_; }
  void Append(std::string_view text) { buffer_.append(text); }
  // Writes the buffer out when it holds a block or more.
  void MaybeFlush() {
    if (buffer_.size() >= kBlock) Flush();
  }
  void Flush();
  // The errno of the first write to standard output that failed, else 0.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::string buffer_;
  int error_ = 0;
};
Output& Out();

// Flushes and closes standard output when a command ends, as coreutils'
// close_stdout does: a write that failed at any time (a full disk, a closed
// pipe's reader gone) is told as "halvexfs: write error: <reason>" and makes
// the status 2; otherwise status is returned as it is.
int CloseStandardOutput(int status);

// One table cell: text, or a number, truth or nothing that JSON keeps typed.
struct Cell {
  enum class Kind { kText, kNumber, kTruth, kNone };
  Cell(std::string value) : text(std::move(value)) {}  // NOLINT: a text is a cell
  Cell(const char* value) : text(value) {}             // NOLINT
  static Cell Number(long long value);
  static Cell Truth(bool value);  // yes / no
  static Cell None();             // -

  std::string text;
  Kind kind = Kind::kText;
  long long number = 0;
  bool truth = false;
};

// Rows of columns, printed in the tool's style.
class Table {
 public:
  explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
  void Row(std::vector<Cell> cells) { rows_.push_back(std::move(cells)); }
  std::size_t Rows() const { return rows_.size(); }
  // Aligned style: column stands right-aligned, as numbers do in ls -l.
  void AlignRight(std::size_t column) { right_.push_back(column); }
  void Print(const Tool& tool) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<std::size_t> right_;
};

// Writes rows as they come where the style allows (TSV, JSON), so a listing
// of a million entries is not held twice; aligned rows wait for the widths.
class RowWriter {
 public:
  RowWriter(const Tool& tool, std::vector<std::string> header);
  ~RowWriter();  // Finish()
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;
  void Row(std::vector<Cell> cells);
  // As Table::AlignRight.
  void AlignRight(std::size_t column) { aligned_.AlignRight(column); }
  void Finish();

 private:
  const Tool& tool_;
  std::vector<std::string> header_;
  Table aligned_;
  std::size_t rows_ = 0;
  bool finished_ = false;
};

// A progress line on standard error for long work: shown only when standard
// error is a terminal and the work has run for a second, redrawn a few times
// a second from a thread of its own, wiped when the object goes away. A
// command that prints its results (prints_output) shows none when standard
// output is a terminal as well: the results are the progress there.
// Count() may be called from the working thread at any rate.
class Progress {
 public:
  Progress(std::string what, bool prints_output);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Count(std::uint64_t done);

  // The line for done items after elapsed time, empty while under a second.
  static std::string Line(const std::string& what, std::uint64_t done,
                          std::chrono::steady_clock::duration elapsed);

 private:
  struct State;
  State* state_;
};

// The distance in edits between two words (insert, delete, replace, swap of
// neighbours), for suggesting the command a typo meant.
std::size_t EditDistance(std::string_view a, std::string_view b);

// path join: prints name joined onto folder (CreateFullPath) on a line of
// its own, or tells the failure (status 2).
void JoinPath(Tool& tool, const std::string& folder, const std::string& name);
// stat: the table of what the file services answer about each of paths
// (iso_asked: dates as ISO 8601; dlname: each path is a DLName path).
void StatPaths(Tool& tool, const std::vector<std::string>& paths, bool iso_asked, bool dlname);

// Each command group adds its sub-command to the application.
void AddPathCommands(CLI::App& app, Tool& tool);
void AddNameCommands(CLI::App& app, Tool& tool);
void AddFileCommands(CLI::App& app, Tool& tool);
void AddListCommands(CLI::App& app, Tool& tool);
void AddDLNameCommands(CLI::App& app, Tool& tool);
void AddPrefsCommands(CLI::App& app, Tool& tool);
void AddStreamCommands(CLI::App& app, Tool& tool);

}  // namespace halvexfs
