// halvexfs: a command-line front end to HalvexFileServices.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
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
  CLI::App app{
      "halvexfs: file services from the command line.\n"
      "Exit status: 0 success, 1 a negative answer, 2 a failure or bad usage.",
      "halvexfs"};
  app.set_version_flag("--version", std::string("halvexfs ") + HFS_VERSION);
  // CLI11 takes /name for an option on Windows by default; here a leading
  // slash starts a path on every platform (/srv/data: on Windows, a folder at
  // the root of the current drive).
  app.allow_windows_style_options(false);
  app.add_flag("--tsv", tool.tsv, "print tables tab-separated with a header line, for scripts");
  app.require_subcommand(1);

  halvexfs::AddPathCommands(app, tool);
  halvexfs::AddNameCommands(app, tool);
  halvexfs::AddFileCommands(app, tool);
  halvexfs::AddDLNameCommands(app, tool);

  for (CLI::App* group : app.get_subcommands({})) {
    group->fallthrough();
    for (CLI::App* command : group->get_subcommands({})) command->fallthrough();
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return halvexfs::kExitFailure;
  }
  return tool.exit_status;
}
