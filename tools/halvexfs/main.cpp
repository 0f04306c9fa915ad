// halvexfs: a command-line front end to HalvexFileServices.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/XEBUnicodeString.h"
#endif

#include "Tool.h"

#if defined(_WIN32)
namespace {

// The arguments as UTF-8: the narrow argv of a Windows program is in the
// ANSI code page, which cannot hold every file name. The platform's narrow
// form keeps an unpaired surrogate of a file name as its WTF-8 bytes, so such
// a name still reaches the file system unchanged.
std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view units(wide[i]);
    arguments.emplace_back(
        XEBUnicodeString::FromUtf16(std::u16string(units.begin(), units.end())).ConvertToChar());
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace
#endif

namespace {

// Names a command that the arguments ask for but the application does not
// know ("lss"), with the nearest one it knows; empty when all is well. Looks
// at the first word that is not an option on each level, as the parser will.
std::string UnknownCommand(CLI::App& app, int argc, char** argv) {
  CLI::App* level = &app;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return "";
    if (!word.empty() && word[0] == '-') continue;
    const std::vector<CLI::App*> commands = level->get_subcommands({});
    if (commands.empty()) return "";
    std::string nearest;
    std::size_t best = std::string::npos;
    for (CLI::App* command : commands) {
      if (command->check_name(word)) {
        level = command;
        path += word + " ";
        nearest.clear();
        best = 0;
        break;
      }
      const std::size_t distance = halvexfs::EditDistance(word, command->get_name());
      if (distance < best) best = distance, nearest = command->get_name();
    }
    if (best == 0) continue;
    std::string message = "unknown command " + halvexfs::Quote(path + word);
    // A suggestion only when it is plausibly what was meant.
    if (best <= std::max<std::size_t>(2, word.size() / 3)) {
      message += "; did you mean " + halvexfs::Quote(path + nearest) + "?";
    } else {
      message += "; the commands are";
      for (CLI::App* command : commands) message += " " + command->get_name();
    }
    return message;
  }
  return "";
}

// The command that the arguments name ("ls", "dlname add"), and its level.
CLI::App* CommandOf(CLI::App& app, int argc, char** argv, std::string& path) {
  CLI::App* level = &app;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;
    if (word.empty() || word[0] == '-') continue;
    CLI::App* found = nullptr;
    for (CLI::App* command : level->get_subcommands({})) {
      if (command->check_name(word)) found = command;
    }
    if (found == nullptr) break;
    level = found;
    path += (path.empty() ? "" : " ") + word;
  }
  return level;
}

// Whether an option of level or of a level above it is called name
// (without its dashes; a short name is one character).
bool KnowsOption(const CLI::App* level, const std::string& name, bool is_long) {
  for (; level != nullptr; level = level->get_parent()) {
    for (const CLI::Option* option : level->get_options()) {
      const auto& names = is_long ? option->get_lnames() : option->get_snames();
      if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    }
  }
  return false;
}

// The first argument in front of "--" that looks like an option and that
// the command does not know ("--lates", "-dash.prt"); empty when none.
std::string UnknownOption(const CLI::App* level, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;
    if (word.size() < 2 || word[0] != '-') continue;
    if (word[1] == '-') {
      if (!KnowsOption(level, word.substr(2, word.find('=') - 2), true)) return word;
      continue;
    }
    // -lR: short flags together.
    for (std::size_t k = 1; k < word.size(); ++k) {
      if (!KnowsOption(level, std::string(1, word[k]), false)) return word;
    }
  }
  return "";
}

// The message of a failed parse: the command it concerns, what the parser
// found, and for an option it does not know the nearest one it knows or how
// to name a path that begins with '-'.
std::string ParseFailure(CLI::App& app, int argc, char** argv, const CLI::ParseError& error) {
  std::string path;
  const CLI::App* level = CommandOf(app, argc, argv, path);
  std::string message = "halvexfs: " + (path.empty() ? std::string() : path + ": ");
  const std::string unknown = UnknownOption(level, argc, argv);
  if (unknown.empty()) return message + error.what();
  message += "unknown option " + halvexfs::Quote(unknown);
  const std::string asked = unknown.substr(0, unknown.find('='));
  std::string nearest;
  std::size_t best = std::string::npos;
  for (const CLI::App* at = level; at != nullptr; at = at->get_parent()) {
    for (const CLI::Option* option : at->get_options()) {
      for (const std::string& name : option->get_lnames()) {
        const std::size_t distance = halvexfs::EditDistance(asked, "--" + name);
        if (distance < best) best = distance, nearest = "--" + name;
      }
    }
  }
  if (asked.compare(0, 2, "--") == 0 && best <= std::max<std::size_t>(2, asked.size() / 3)) {
    return message + "; did you mean " + halvexfs::Quote(nearest) + "?";
  }
  return message + "; to name a path that begins with '-', put '--' in front of it (halvexfs " +
         (path.empty() ? std::string() : path + " ") + "-- " + unknown + ")";
}

// A top-level command and the function that adds the group holding it.
struct Group {
  std::string_view command;
  void (*add)(CLI::App&, halvexfs::Tool&);
};

// In the order of the help's list; a function adds every command of its rows.
constexpr Group kGroups[] = {
    {"path", halvexfs::AddPathCommands},     {"name", halvexfs::AddNameCommands},
    {"stat", halvexfs::AddFileCommands},     {"mkdirs", halvexfs::AddFileCommands},
    {"tmp", halvexfs::AddFileCommands},      {"access", halvexfs::AddFileCommands},
    {"ls", halvexfs::AddListCommands},       {"prune", halvexfs::AddListCommands},
    {"dlname", halvexfs::AddDLNameCommands}, {"prefs", halvexfs::AddPrefsCommands},
    {"stream", halvexfs::AddStreamCommands},
};

// The group of the command the arguments name, when only the table options
// stand in front of it; null when the whole tree is wanted.
const Group* GroupOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--tsv" || word == "--json") continue;
    for (const Group& group : kGroups) {
      if (group.command == word) return &group;
    }
    return nullptr;
  }
  return nullptr;
}

// Whether the arguments are one of the lines scripts run in a loop, with no
// value beginning with '-': `path join FOLDER NAME` and `stat PATH`. The
// parser reads such a line as exactly those values (a command's name among
// them is a value there too), so it can be answered without building the
// parser at all. Anything else (an option, "--", a missing or extra value,
// help) goes to the parser and its messages.
bool IsPlainJoin(int argc, char** argv) {
  return argc == 5 && std::string_view(argv[1]) == "path" && std::string_view(argv[2]) == "join" &&
         argv[3][0] != '-' && argv[4][0] != '-';
}
bool IsPlainStat(int argc, char** argv) {
  return argc == 3 && std::string_view(argv[1]) == "stat" && argv[2][0] != '-';
}

// Whether app has a command called name.
bool Holds(CLI::App& app, std::string_view name) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == name) return true;
  }
  return false;
}

// The application with the group of only, or with every group.
std::unique_ptr<CLI::App> MakeApp(halvexfs::Tool& tool, const Group* only) {
  auto app = std::make_unique<CLI::App>(
      "halvexfs: file services from the command line.\n"
      "Exit status, for every command: 0 yes or done; 1 a well-formed no (refused, not\n"
      "found, nothing to do); 2 a failure or bad usage. Errors go to standard error,\n"
      "naming the path and the reason.",
      "halvexfs");
  app->set_version_flag("--version", std::string("halvexfs ") + HFS_VERSION);
  // CLI11 takes /name for an option on Windows by default; here a leading
  // slash starts a path on every platform (/srv/data: on Windows, a folder at
  // the root of the current drive).
  app->allow_windows_style_options(false);
  CLI::Option* tsv = app->add_flag(
      "--tsv", tool.tsv,
      "print tables tab-separated with a header line, for scripts; a tab, newline, carriage "
      "return or backslash in a field is written \\t, \\n, \\r, \\\\");
  app->add_flag("--json", tool.json,
                "print tables as one JSON array of objects, one a row (keys from the header)")
      ->excludes(tsv);
  app->require_subcommand(1);

  if (only != nullptr) {
    only->add(*app, tool);
  } else {
    for (std::size_t i = 0; i < std::size(kGroups); ++i) {
      if (i == 0 || kGroups[i].add != kGroups[i - 1].add) kGroups[i].add(*app, tool);
    }
  }
  for (CLI::App* group : app->get_subcommands({})) {
    group->fallthrough();
    for (CLI::App* command : group->get_subcommands({})) command->fallthrough();
  }
  return app;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  std::vector<std::string> utf8 = Utf8Arguments();
  std::vector<char*> utf8_argv;
  for (std::string& argument : utf8) utf8_argv.push_back(argument.data());
  utf8_argv.push_back(nullptr);
  if (!utf8.empty()) {
    argc = static_cast<int>(utf8.size());
    argv = utf8_argv.data();
  }
#endif
  halvexfs::Tool tool;
  // A script joining paths or asking about files in a loop starts the tool
  // once a path: building the parser's commands would be most of what that
  // start does beyond loading.
  if (IsPlainJoin(argc, argv)) {
    halvexfs::JoinPath(tool, argv[3], argv[4]);
    return halvexfs::CloseStandardOutput(tool.exit_status);
  }
  if (IsPlainStat(argc, argv)) {
    halvexfs::StatPaths(tool, {argv[2]}, false, false);
    return halvexfs::CloseStandardOutput(tool.exit_status);
  }
  // Only the group the command line names is built: the whole tree costs a
  // short command a tenth of its start-up. The whole tree when nothing names a
  // group plainly (help, a typo to suggest a command for), and should the
  // table of groups ever miss one, rather than answer without it.
  const Group* only = GroupOf(argc, argv);
  std::unique_ptr<CLI::App> app = MakeApp(tool, only);
  if (only != nullptr && !Holds(*app, only->command)) app = MakeApp(tool, nullptr);

  if (const std::string unknown = UnknownCommand(*app, argc, argv); !unknown.empty()) {
    std::cerr << "halvexfs: " << unknown << "\n";
    return halvexfs::kExitFailure;
  }
  try {
    app->parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return halvexfs::CloseStandardOutput(app->exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return halvexfs::CloseStandardOutput(app->exit(e));
  } catch (const CLI::CallForVersion& e) {
    return halvexfs::CloseStandardOutput(app->exit(e));
  } catch (const CLI::ParseError& e) {
    halvexfs::Out().Flush();
    std::cerr << ParseFailure(*app, argc, argv, e) << "\n";
    return halvexfs::CloseStandardOutput(halvexfs::kExitFailure);
  }
  return halvexfs::CloseStandardOutput(tool.exit_status);
}
