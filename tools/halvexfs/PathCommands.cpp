// halvexfs path: the frame's path services.
#include <iostream>

#include "HalvexFileServices.h"
#include "Tool.h"

namespace halvexfs {

void AddPathCommands(CLI::App& app, Tool& tool) {
  CLI::App* path = app.add_subcommand("path", "Split and join paths");
  path->require_subcommand(1);

  static std::string split_path;
  CLI::App* split = path->add_subcommand("split", "Print the folder and file-name parts of PATH");
  split->add_option("PATH", split_path, "the path to split")->required();
  split->callback([&tool] {
    XEBUnicodeString in = Text(split_path), folder, file;
    tool.Report("path split", HalvexFileServices::SplitFolderAndFileName(in, folder, file));
    Table table({"folder", "file"});
    table.Row({Narrow(folder), Narrow(file)});
    table.Print(tool);
  });

  static std::string join_folder, join_name;
  CLI::App* join = path->add_subcommand("join", "Print NAME joined onto FOLDER");
  join->add_option("FOLDER", join_folder, "the folder")->required();
  join->add_option("NAME", join_name, "the file name to join onto it")->required();
  join->callback([&tool] {
    XEBUnicodeString folder = Text(join_folder), name = Text(join_name), full;
    const HRESULT hr = HalvexFileServices::CreateFullPath(folder, name, full);
    tool.Report("path join", hr);
    if (SUCCEEDED(hr)) std::cout << Narrow(full) << "\n";
  });
}

}  // namespace halvexfs
