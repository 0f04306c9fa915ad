// halvexfs: a command-line front end to HalvexFileServices.
#include <CLI/CLI.hpp>
#include <iostream>

#include "Tool.h"

int main(int argc, char** argv) {
  halvexfs::Tool tool;
  CLI::App app{
      "halvexfs: file services from the command line.\n"
      "Exit status: 0 success, 1 a negative answer, 2 a failure or bad usage.",
      "halvexfs"};
  app.set_version_flag("--version", std::string("halvexfs ") + HFS_VERSION);
  app.add_flag("--tsv", tool.tsv, "print tables tab-separated with a header line, for scripts");
  app.require_subcommand(1);

  halvexfs::AddPathCommands(app, tool);
  halvexfs::AddNameCommands(app, tool);
  halvexfs::AddFileCommands(app, tool);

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
