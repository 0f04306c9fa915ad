// halvexfs stat, ls, mkdirs, tmp and access: the file-system queries, the
// directory listing and the folder services.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"
#include "platform/XEBFileSystem.h"

namespace halvexfs {
namespace {

std::string YesNo(unsigned char truth) { return truth == 1 ? "yes" : "no"; }

// The temporary directory as text, for messages; empty when unknown.
std::string TemporaryDirectory() {
  XEBUnicodeString* temp = nullptr;
  const HRESULT hr = XEBGetTempDirectory(&temp);
  const std::unique_ptr<XEBUnicodeString> owned(temp);
  return SUCCEEDED(hr) && owned ? Narrow(*owned) : std::string();
}

void AddStat(CLI::App& app, Tool& tool) {
  static std::vector<std::string> paths;
  CLI::App* stat = app.add_subcommand(
      "stat", "Whether each PATH is a file, read-only and readable, its size in KiB and its date");
  stat->add_option("PATH", paths, "the files or folders to ask about")->required();
  stat->callback([&tool] {
    Table table({"path", "file", "read-only", "size KiB", "created", "readable"});
    for (const std::string& p : paths) {
      XEBUnicodeString path = Text(p), folder, name;
      HalvexFileServices::SplitFolderAndFileName(path, folder, name);
      const unsigned char exists = HalvexFileServices::IsFileAlreadyExist(path);
      const unsigned char read_only = HalvexFileServices::IsFileReadOnly(folder, name);
      double size = 0.0;
      const HRESULT sized = HalvexFileServices::GetFileSize(path, size);
      XEBUnicodeString date;
      const HRESULT dated = HalvexFileServices::GetFileDateOfCreation(path, date);
      unsigned char readable = 0;
      HalvexFileServices::IsPathAvailable(path, readable);
      // A path that cannot be read is a negative answer, not a failure.
      if (readable != 1 && tool.exit_status == kExitOk) tool.exit_status = kExitNo;
      table.Row({p, YesNo(exists), YesNo(read_only),
                 SUCCEEDED(sized) ? std::to_string(static_cast<long long>(size)) : "-",
                 SUCCEEDED(dated) ? Narrow(date) : "-", YesNo(readable)});
    }
    table.Print(tool);
  });
}

void AddList(CLI::App& app, Tool& tool) {
  static std::string dir;
  static std::vector<std::string> extensions;
  CLI::App* ls = app.add_subcommand("ls", "List the entries of DIR, without . and ..");
  ls->add_option("DIR", dir, "the folder to list")->required();
  ls->add_option("--ext", extensions,
                 "only names with one of these extensions, without the dot (prt,txt); a version "
                 "suffix (model.prt.3) is looked through; case counts")
      ->delimiter(',');
  ls->callback([&tool] {
    XEBListValXEBUnicodeString filter, names;
    for (const std::string& e : extensions) filter.Append(Text(e));
    const HRESULT hr = HalvexFileServices::GetFileNames(Text(dir), filter, names);
    tool.Report("ls", hr, FAILED(hr) ? dir + " cannot be listed" : "");
    for (int i = 1; i <= names.Size(); ++i) std::cout << Narrow(names[i]) << "\n";
  });
}

void AddMakeFolders(CLI::App& app, Tool& tool) {
  static std::string path;
  CLI::App* mkdirs =
      app.add_subcommand("mkdirs", "Make sure folder PATH exists, creating its missing chain");
  mkdirs->add_option("PATH", path, "the folder")->required();
  mkdirs->callback([&tool] {
    XEBUnicodeString folder = Text(path);
    tool.Report("mkdirs", HalvexFileServices::TestFolders(folder),
                "a folder of the chain of " + path + " could not be created");
  });
}

void AddTemporaryFolders(CLI::App& app, Tool& tool) {
  CLI::App* tmp = app.add_subcommand("tmp", "Working folders in the temporary directory");
  tmp->require_subcommand(1);

  static std::string name;
  static bool unique = false;
  CLI::App* create =
      tmp->add_subcommand("create", "Create folder NAME (mode 0700) in the temporary directory");
  create->add_option("NAME", name, "the folder's name")->required();
  create->add_flag("--unique", unique, "append _ and a new identifier to the name");
  create->callback([&tool] {
    XEBUnicodeString full, folder;
    const HRESULT hr =
        HalvexFileServices::CreateTemporaryFolder(Text(name), full, folder, unique ? 1 : 0);
    std::string what;
    if (hr == E_INVALIDARG) what = "the name must be a relative name without a .. component";
    tool.Report("tmp create", hr, what);
    if (SUCCEEDED(hr)) {
      Table table({"path", "name"});
      table.Row({Narrow(full), Narrow(folder)});
      table.Print(tool);
    }
  });

  static std::string path;
  CLI::App* remove = tmp->add_subcommand(
      "delete",
      "Remove folder PATH with its content, only if it lies inside the temporary "
      "directory");
  remove->add_option("PATH", path, "the folder")->required();
  remove->callback([&tool] {
    const HRESULT hr = HalvexFileServices::DeleteTemporaryFolder(Text(path));
    std::string what;
    if (hr == E_FAIL && XEBIsRootOrHomeFolder(Text(TemporaryDirectory()))) {
      what = "refused: the temporary directory " + TemporaryDirectory() +
             " is a file-system root or the home folder; set " + XEBTempDirectorySetting() +
             " to a folder of its own; nothing was removed";
    } else if (hr == E_FAIL) {
      what = "refused: " + path + " is not a folder inside the temporary directory " +
             TemporaryDirectory() + "; nothing was removed";
    }
    tool.Report("tmp delete", hr, what);
  });
}

void AddAccess(CLI::App& app, Tool& tool) {
  static std::string folder_text, name_text;
  CLI::App* access =
      app.add_subcommand("access", "Whether a new file NAME may be written in FOLDER");
  access->add_option("FOLDER", folder_text, "the folder")->required();
  access->add_option("NAME", name_text, "the file name")->required();
  access->callback([&tool] {
    XEBUnicodeString folder = Text(folder_text), name = Text(name_text), message;
    const HRESULT hr = HalvexFileServices::ValidateFileAccess(folder, name, message);
    std::string what;
    if (FAILED(hr)) {
      what = message.GetLengthInChar() > 0 ? Narrow(message)
                                           : name_text + " already exists in " + folder_text;
    }
    tool.Report("access", hr, what);
    if (SUCCEEDED(hr)) std::cout << name_text << " may be written in " << folder_text << "\n";
  });
}

}  // namespace

void AddFileCommands(CLI::App& app, Tool& tool) {
  AddStat(app, tool);
  AddList(app, tool);
  AddMakeFolders(app, tool);
  AddTemporaryFolders(app, tool);
  AddAccess(app, tool);
}

}  // namespace halvexfs
