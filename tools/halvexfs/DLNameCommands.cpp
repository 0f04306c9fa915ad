// halvexfs dlname: the DLName registry and its definitions file.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"
#include "platform/XEBDLName.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBMemory.h"

namespace halvexfs {
namespace {

// The definitions file, its folder made when make_folder is set; empty
// after a failure, which has been told.
std::string DefinitionsFile(Tool& tool, const std::string& command, bool make_folder) {
  XEBUnicodeString file;
  const HRESULT hr = XEBGetDLNameDefinitionsFile(file, make_folder);
  if (FAILED(hr)) {
    tool.Fail(command, "no definitions file (set XEBDLNameDefinitions, XEBSettingsDir or HOME)",
              hr);
    return {};
  }
  return Narrow(file);
}

// What was wrong with the definitions file when this process loaded it: a
// bad line is a warning; a file that could not be read at all is a failure.
void WarnOfBadLines(Tool& tool, const std::string& command) {
  for (const XEBDLNameProblem& problem : XEBGetDLNameLoadProblems()) {
    if (problem.line == 0) {
      tool.Fail(command, "cannot read " + Quote(problem.file) + ": it " + problem.what);
    } else {
      std::cerr << "halvexfs: warning: " << problem.Text() << " (line skipped)\n";
    }
  }
}

// Tells a failure to action ("cannot read") the definitions file, with why,
// the platform's words for what it found there; the code's words follow
// where they add something.
void FailOnFile(Tool& tool, const std::string& command, const std::string& action,
                const std::string& file, HRESULT hr, const std::string& why) {
  const std::string what = action + " " + Quote(file) + (why.empty() ? "" : ": it " + why);
  if (hr == XEB_E_BAD_FILE_TYPE || hr == XEB_E_FILE_TOO_LARGE) return tool.Fail(command, what);
  tool.Fail(command, what, hr);
}

// Why a name or folder is refused, for the message.
std::string Refusal(const std::string& name, const std::string& folder) {
  if (FAILED(XEBCheckDLName(Text(name)))) {
    return "refused the name " + Quote(name) +
           ": it is empty, begins with '#' or holds a separator, a colon, '=' or white space";
  }
  return "refused the folder " + Quote(folder) + ": it is not an absolute path";
}

void AddList(CLI::App& group, Tool& tool) {
  CLI::App* list = group.add_subcommand("list", "Every DLName with its folder, in registry order");
  list->callback([&tool] {
    WarnOfBadLines(tool, "dlname list");
    unsigned int count = 0;
    XEBUnicodeString** names = nullptr;
    const HRESULT hr = XEBGetDLNameList(nullptr, nullptr, &count, &names);
    if (FAILED(hr)) return tool.Fail("dlname list", "cannot list the DLNames", hr);
    Table table({"dlname", "folder"});
    for (unsigned int i = 0; i < count; ++i) {
      XEBUnicodeString* folder = nullptr;
      XEBGetDLName(names[i], &folder);  // the registry's own string
      table.Row({Narrow(*names[i]), folder != nullptr ? Cell(Narrow(*folder)) : Cell::None()});
    }
    XEBDeleteStringArray(names);
    table.Print(tool);
  });
}

struct AddOptions {
  std::string name, folder;
};

void AddAdd(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<AddOptions>();
  CLI::App* add = group.add_subcommand(
      "add", "Define NAME as FOLDER in the definitions file (replaced atomically)");
  add->add_option("NAME", o->name, "the DLName")->required();
  add->add_option("FOLDER", o->folder, "its folder, an absolute path")->required();
  add->callback([&tool, o] {
    const std::string &name = o->name, &folder = o->folder;
    const std::string file = DefinitionsFile(tool, "dlname add", true);
    if (file.empty()) return;
    std::string why;
    const HRESULT hr = XEBAddDLNameDefinition(Text(file), Text(name), Text(folder), &why);
    if (hr == E_INVALIDARG && why.empty()) return tool.Refuse("dlname add", Refusal(name, folder));
    if (hr == E_INVALIDARG) {
      return tool.Refuse("dlname add", "refused " + Quote(name + "=" + folder) + ": " + why);
    }
    if (FAILED(hr)) return FailOnFile(tool, "dlname add", "cannot write", file, hr, why);
    std::cout << file << ": " << name << "=" << folder << (hr == S_FALSE ? " (unchanged)" : "")
              << "\n";
  });
}

struct RemoveOptions {
  std::string name;
};

void AddRemove(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<RemoveOptions>();
  CLI::App* remove = group.add_subcommand("remove", "Remove NAME from the definitions file");
  remove->add_option("NAME", o->name, "the DLName")->required();
  remove->callback([&tool, o] {
    const std::string& name = o->name;
    const std::string file = DefinitionsFile(tool, "dlname remove", false);
    if (file.empty()) return;
    std::string why;
    const HRESULT hr = XEBRemoveDLNameDefinition(Text(file), Text(name), &why);
    if (FAILED(hr)) return FailOnFile(tool, "dlname remove", "cannot rewrite", file, hr, why);
    if (hr == S_FALSE) {
      return tool.Refuse("dlname remove", "no definition of " + Quote(name) + " in " + Quote(file));
    }
    std::cout << file << ": " << name << " removed\n";
  });
}

struct ResolveOptions {
  std::vector<std::string> paths;
};

void AddResolve(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<ResolveOptions>();
  CLI::App* resolve =
      group.add_subcommand("resolve", "The real path of each DLName path (NAME/rest...)");
  resolve->add_option("PATH", o->paths, "DLName paths such as DATA/plans/plan.txt")->required();
  resolve->callback([&tool, o] {
    WarnOfBadLines(tool, "dlname resolve");
    Table table({"dlname path", "real path"});
    for (const std::string& p : o->paths) {
      XEBUnicodeString path = Text(p), real;
      const HRESULT hr = HalvexMorlaDLNameServices::GetRealPathfromDLName(path, real);
      if (FAILED(hr)) {
        tool.Fail("dlname resolve", "cannot resolve " + Quote(p), hr);
      } else if (real.GetLengthInChar() == 0) {
        tool.Refuse("dlname resolve",
                    "cannot resolve " + Quote(p) + ": it does not begin with a registered DLName");
      }
      table.Row(
          {p, SUCCEEDED(hr) && real.GetLengthInChar() != 0 ? Cell(Narrow(real)) : Cell::None()});
    }
    table.Print(tool);
  });
}

// A folder as Windows compares it: without regard to case, both separators
// alike, runs of them as one, none at the end.
std::u16string FoldedFolder(XEBUnicodeString folder) {
  folder.ToLower();
  std::u16string folded;
  for (const char16_t c : folder.Utf16()) {
    const bool separator = XEBIsNativeSeparator(c);
    if (separator && !folded.empty() && folded.back() == u'\\') continue;
    folded.push_back(separator ? u'\\' : c);
  }
  if (folded.size() > 1 && folded.back() == u'\\') folded.pop_back();
  return folded;
}

// On Windows, where a folder has many spellings, the first DLName whose
// folder differs from folder only in case or separators, told as a hint
// after the refusal; the lookup itself stays exact. Empty when none does.
std::string SpellingHint(const std::string& folder) {
  if (XEBNativeSeparator() != u'\\') return {};
  const std::u16string wanted = FoldedFolder(Text(folder));
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  if (FAILED(XEBGetDLNameList(nullptr, nullptr, &count, &names))) return {};
  std::string hint;
  for (unsigned int i = 0; i < count && hint.empty(); ++i) {
    XEBUnicodeString* registered = nullptr;
    XEBGetDLName(names[i], &registered);  // the registry's own string
    if (registered != nullptr && FoldedFolder(*registered) == wanted) {
      hint = "; " + Narrow(*names[i]) + " has " + Quote(Narrow(*registered)) +
             ", which differs from it only in case or separators";
    }
  }
  XEBDeleteStringArray(names);
  return hint;
}

struct FindOptions {
  std::string folder;
};

void AddFind(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<FindOptions>();
  CLI::App* find =
      group.add_subcommand("find", "The first DLName whose folder is FOLDER, exactly as written");
  find->add_option("FOLDER", o->folder, "the real folder")->required();
  find->callback([&tool, o] {
    const std::string& folder = o->folder;
    WarnOfBadLines(tool, "dlname find");
    XEBUnicodeString path = Text(folder), dlname;
    const HRESULT hr = HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, dlname);
    if (dlname.GetLengthInChar() != 0) {
      std::cout << Narrow(dlname) << "\n";
    } else if (hr == E_INVALIDARG) {
      tool.Fail("dlname find", "the folder is empty");
    } else {
      tool.Refuse("dlname find",
                  "no DLName has the folder " + Quote(folder) + SpellingHint(folder));
    }
  });
}

void AddReport(CLI::App& group, Tool& tool) {
  CLI::App* report = group.add_subcommand(
      "report", "Register the folder named by XEBReport as DLNameReportLocation, and show it");
  report->callback([&tool] {
    XEBUnicodeString dlname;
    const HRESULT hr = HalvexMorlaDLNameServices::SetReportLocationDLName(dlname);
    if (hr == E_FAIL) return tool.Fail("dlname report", "XEBReport is not set");
    if (FAILED(hr)) {
      const char* folder = XEBGetEnv("XEBReport");
      return tool.Fail(
          "dlname report",
          "cannot register XEBReport's folder " + Quote(folder != nullptr ? folder : ""), hr);
    }
    XEBUnicodeString real;
    HalvexMorlaDLNameServices::GetRealPathfromDLName(dlname, real);
    Table table({"dlname", "folder"});
    table.Row({Narrow(dlname), Narrow(real)});
    table.Print(tool);
  });
}

void AddStatus(CLI::App& group, Tool& tool) {
  CLI::App* status = group.add_subcommand(
      "status", "Whether DLNames are active (the file-access administration setting)");
  status->callback([&tool] {
    unsigned char active = 0;
    const HRESULT hr = HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(active);
    if (FAILED(hr)) return tool.Fail("dlname status", "the settings component cannot be made", hr);
    std::cout << (active == 1 ? "active" : "inactive") << "\n";
    if (active != 1) tool.No();
  });
}

void AddCheck(CLI::App& group, Tool& tool) {
  CLI::App* check =
      group.add_subcommand("check", "Every bad line of the definitions file, with its number");
  check->callback([&tool] {
    const std::string file = DefinitionsFile(tool, "dlname check", false);
    if (file.empty()) return;
    std::vector<XEBDLNameDefinition> definitions;
    std::vector<XEBDLNameProblem> problems;
    const HRESULT hr = XEBReadDLNameDefinitions(Text(file), definitions, problems);
    if (FAILED(hr)) {
      return FailOnFile(tool, "dlname check", "cannot read", file, hr,
                        problems.empty() ? "" : problems[0].what);
    }
    for (const XEBDLNameProblem& problem : problems) std::cout << problem.Text() << "\n";
    std::cout << file << ": " << definitions.size() << " definitions, " << problems.size()
              << " bad lines\n";
    if (!problems.empty()) tool.No();
  });
}

}  // namespace

void AddDLNameCommands(CLI::App& app, Tool& tool) {
  CLI::App* group =
      app.add_subcommand("dlname", "Logical directory names: list, define, resolve and check them");
  group->require_subcommand(1);
  AddList(*group, tool);
  AddAdd(*group, tool);
  AddRemove(*group, tool);
  AddResolve(*group, tool);
  AddFind(*group, tool);
  AddReport(*group, tool);
  AddStatus(*group, tool);
  AddCheck(*group, tool);
}

}  // namespace halvexfs
