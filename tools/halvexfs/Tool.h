// What every command group of halvexfs shares: the exit status, the output
// style and the way a failure is told.
//
// Output: one record a line. Tables are aligned for a person; with --tsv they
// are tab-separated with a header line, for scripts. Errors go to standard
// error as "halvexfs: <command>: <CODE> (0x........): <what went wrong>".
//
// Exit status: 0 success, 1 a well-formed negative answer (the service said
// S_FALSE or "no"), 2 a failure or bad usage.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace halvexfs {

enum ExitStatus { kExitOk = 0, kExitNo = 1, kExitFailure = 2 };

struct Tool {
  bool tsv = false;  // --tsv: tab-separated tables for scripts
  int exit_status = kExitOk;

  // Records the outcome of one service call: a failure is told on standard
  // error (with what it means in words) and gives status 2; S_FALSE gives 1.
  void Report(const std::string& command, HRESULT hr, const std::string& what = "");
  // Tells a failure that carries no result code (bad input found by the tool).
  void Fail(const std::string& command, const std::string& what);
};

// The name of a result code (E_FAIL, ...) or its hexadecimal value.
std::string ResultName(HRESULT hr);
// What a result code means, in words.
std::string ResultWords(HRESULT hr);

// Text from the command line (UTF-8) and back.
inline XEBUnicodeString Text(const std::string& s) { return XEBUnicodeString(s.c_str()); }
inline std::string Narrow(const XEBUnicodeString& s) { return s.ConvertToChar(); }

// Rows of columns, aligned or tab-separated by the tool's style.
class Table {
 public:
  explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
  void Row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void Print(const Tool& tool) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

// Each command group adds its sub-command to the application.
void AddPathCommands(CLI::App& app, Tool& tool);
void AddNameCommands(CLI::App& app, Tool& tool);
void AddFileCommands(CLI::App& app, Tool& tool);
void AddDLNameCommands(CLI::App& app, Tool& tool);

}  // namespace halvexfs
