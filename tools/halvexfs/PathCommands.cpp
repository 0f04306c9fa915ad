// halvexfs path: the frame's path services.
#include <iostream>
#include <memory>
#include <string>

#include "HalvexFileServices.h"
#include "Tool.h"

namespace halvexfs {
namespace {

// Registers the "path" group with its split and join subcommands, which work on paths as text
// through HalvexFileServices. Each callback shares its options struct with the parser, which fills
// it before the callback runs. Join hands its arguments to JoinPath, which is defined outside the
// unnamed namespace and so can be called from other source files as well.
struct SplitOptions {
  std::string path;
};

void AddSplit(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<SplitOptions>();
  CLI::App* split = group.add_subcommand("split", "Print the folder and file-name parts of PATH");
  split->add_option("PATH", o->path, "the path to split")->required();
  split->callback([&tool, o] {
    XEBUnicodeString in = Text(o->path), folder, file;
    tool.Report("path split", HalvexFileServices::SplitFolderAndFileName(in, folder, file));
    Table table({"folder", "file"});
    table.Row({Narrow(folder), Narrow(file)});
    table.Print(tool);
  });
}

struct JoinOptions {
  std::string folder, name;
};

void AddJoin(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<JoinOptions>();
  CLI::App* join = group.add_subcommand("join", "Print NAME joined onto FOLDER");
  join->add_option("FOLDER", o->folder, "the folder")->required();
  join->add_option("NAME", o->name, "the file name to join onto it")->required();
  join->callback([&tool, o] { JoinPath(tool, o->folder, o->name); });
}

}  // namespace

void JoinPath(Tool& tool, const std::string& folder, const std::string& name) {
  XEBUnicodeString folder_text = Text(folder), name_text = Text(name), full;
  const HRESULT hr = HalvexFileServices::CreateFullPath(folder_text, name_text, full);
  tool.Report("path join", hr);
  // The result has been reported by now; a failed join prints no path, so a script cannot take an
  // empty or partial one for an answer.
  if (SUCCEEDED(hr)) std::cout << Narrow(full) << "\n";
}

void AddPathCommands(CLI::App& app, Tool& tool) {
  CLI::App* group = app.add_subcommand("path", "Split and join paths");
  // Exactly one of the subcommands must be given.
  group->require_subcommand(1);
  AddSplit(*group, tool);
  AddJoin(*group, tool);
}

}  // namespace halvexfs
