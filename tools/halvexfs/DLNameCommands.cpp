// halvexfs dlname: the DLName registry and its definitions file.
#include <sys/stat.h>

#include <iostream>
#include <memory>
#include <optional>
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
    // A problem found with the settings folder itself is more exact than the general text, so it
    // is told first; the message naming the three settings is for when none is found.
    const std::string problem = SettingsFolderProblem();
    if (!problem.empty()) {
      tool.Fail(command, "no definitions file: " + problem, hr);
    } else {
      tool.Fail(command, "no definitions file (set XEBDLNameDefinitions, XEBSettingsDir or HOME)",
                hr);
    }
    // Callers test just for an empty string and then return without a message of their own, so
    // this path must come after a tool.Fail.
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
  // With the action "cannot write", the file /d/names and why "is a folder", this gives: cannot
  // write '/d/names': it is a folder. So why has to be a phrase that can follow "it".
  const std::string what = action + " " + Quote(file) + (why.empty() ? "" : ": it " + why);
  // For these two codes the text is left without hr, since why already tells what was found.
  if (hr == XEB_E_BAD_FILE_TYPE || hr == XEB_E_FILE_TOO_LARGE) return tool.Fail(command, what);
  tool.Fail(command, what, hr);
}

// Why a name or folder is refused, for the message.
std::string Refusal(const std::string& name, const std::string& folder) {
  // The name is checked before the folder, so when both are bad the message speaks of the name.
  // The last return is reached by elimination: it holds only if the caller was in fact refused for
  // one of these reasons.
  if (FAILED(XEBCheckDLName(Text(name)))) {
    return "refused the name " + Quote(name) +
           ": it is empty, begins with '#' or holds a separator, a colon, '=' or white space";
  }
  if (folder.find_first_of("\r\n") != std::string::npos) {
    return "refused the folder " + Quote(folder) +
           ": it holds a line break, which would end its line of the definitions file";
  }
  return "refused the folder " + Quote(folder) + ": it is not an absolute path";
}

// The folder that file defines name as now, if it does.
std::optional<std::string> DefinedFolder(const std::string& file, const std::string& name) {
  // The problems are gathered because the reader asks for a place to put them, then dropped: bad
  // lines do not matter to the question asked here.
  std::vector<XEBDLNameDefinition> definitions;
  std::vector<XEBDLNameProblem> problems;
  // A file that cannot be read counts as defining nothing. AddAdd goes on to its write, which
  // reports its own failure.
  if (FAILED(XEBReadDLNameDefinitions(Text(file), definitions, problems))) return std::nullopt;
  for (const XEBDLNameDefinition& definition : definitions) {
    if (Narrow(definition.name) == name) return Narrow(definition.folder);
  }
  return std::nullopt;
}

// Settings that make the registry's answers differ from what a user expects.
void WarnIfInactive() {
  unsigned char active = 1;
  // A query that fails tells nothing about the setting, so it gives no warning; the answer of the
  // command is the same either way.
  if (SUCCEEDED(HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(active)) &&
      active != 1) {
    std::cerr << "halvexfs: warning: DLNames are inactive (the DLName activation setting); the "
                 "registry answers all the same\n";
  }
}

void AddList(CLI::App& group, Tool& tool) {
  CLI::App* list = group.add_subcommand("list", "Every DLName with its folder, in registry order");
  // CLI11 runs the callback during parsing, after this function has returned. It holds tool by
  // reference, so the Tool must outlive the app; the same goes for the other commands here.
  list->callback([&tool] {
    WarnOfBadLines(tool, "dlname list");
    unsigned int count = 0;
    XEBUnicodeString** names = nullptr;
    const HRESULT hr = XEBGetDLNameList(nullptr, nullptr, &count, &names);
    if (FAILED(hr)) return tool.Fail("dlname list", "cannot list the DLNames", hr);
    Table table({"dlname", "folder"});
    for (unsigned int i = 0; i < count; ++i) {
      XEBUnicodeString* folder = nullptr;
      // Two kinds of ownership meet in this loop: the names array belongs to this function and is
      // freed below, while folder points into the registry and must not be freed. It stays null
      // when the lookup finds nothing, which becomes an empty cell.
      XEBGetDLName(names[i], &folder);  // the registry's own string
      table.Row({Narrow(*names[i]), folder != nullptr ? Cell(Narrow(*folder)) : Cell::None()});
    }
    // Freed after the loop because the rows are built from these strings; Narrow has made its own
    // std::string of each by now.
    XEBDeleteStringArray(names);
    table.Print(tool);
  });
}

// CLI11 keeps references to these fields and fills them while parsing, after AddAdd has returned.
// The callback's copy of the shared_ptr keeps them alive until then.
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
    // Here the folder is made if need be, so that a first definition has somewhere to go; remove
    // and check pass false and leave the disk as it is.
    const std::string file = DefinitionsFile(tool, "dlname add", true);
    if (file.empty()) return;
    // Read before the write: afterwards the file would give the new folder, and the "replaces"
    // note could not name the old one.
    const std::optional<std::string> before = DefinedFolder(file, name);
    std::string why;
    const HRESULT hr = XEBAddDLNameDefinition(Text(file), Text(name), Text(folder), &why);
    // E_INVALIDARG is also a FAILED code, so both of its cases come before the general test.
    // Without a why, Refusal works out the reason from the arguments; with one, the library's
    // words are used. Either way it is a refusal of the input, not a failure on the file.
    if (hr == E_INVALIDARG && why.empty()) return tool.Refuse("dlname add", Refusal(name, folder));
    if (hr == E_INVALIDARG) {
      return tool.Refuse("dlname add", "refused " + Quote(name + "=" + folder) + ": " + why);
    }
    if (FAILED(hr)) return FailOnFile(tool, "dlname add", "cannot write", file, hr, why);
    XEBUnicodeString asked = Text(folder);
    XEBStat64 status{};
    // Checked after the definition is written, and merely warned of: a folder may be defined
    // before it exists. The stat call takes a pointer to a string that is not const, hence the
    // named copy.
    if (FAILED(XEBFileStat64(&asked, &status, 1)) || !S_ISDIR(status.st_mode)) {
      std::cerr << "halvexfs: warning: dlname add: " << Quote(folder)
                << " is not a folder (yet); paths of " << Quote(name)
                << " lead nowhere until it is\n";
    }
    std::string was;
    // S_FALSE is a success code meaning that nothing had to change. If DATA was /a, adding DATA as
    // /b prints "DATA=/b (replaces /a)"; adding it again prints "DATA=/b (unchanged)".
    if (hr != S_FALSE && before) was = " (replaces " + *before + ")";
    std::cout << file << ": " << name << "=" << folder << (hr == S_FALSE ? " (unchanged)" : was)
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
    // S_FALSE passes the FAILED test above, so a name that was not defined has to be caught here,
    // or the command would claim to have removed it.
    if (hr == S_FALSE) {
      return tool.Refuse("dlname remove", "no definition of " + Quote(name) + " in " + Quote(file));
    }
    std::cout << file << ": " << name << " removed\n";
  });
}

struct ResolveOptions {
  std::vector<std::string> paths;
};

// Why path, given to the resolution, gave no real path.
std::string WhyNotResolved(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  // The test is <= so that an empty path or a trailing separator still yields a last, empty part:
  // "" gives one part and "DATA/" gives "DATA" and "". So parts.front() below has something to
  // return for any path.
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("/\\", begin);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  XEBUnicodeString first = Text(parts.front());
  XEBUnicodeString* folder = nullptr;
  XEBGetDLName(&first, &folder);  // the registry's own string
  // The reasons are tried in order: an unregistered first part, then a '..' part, and what remains
  // is put down to the folder itself. The first test must come first, as the later messages speak
  // of the folder of that name.
  if (folder == nullptr) return "it does not begin with a registered DLName";
  for (const std::string& part : parts) {
    if (part == "..") {
      return "it holds a '..' component, which could lead out of the folder of " +
             Quote(parts.front());
    }
  }
  return "the folder of " + Quote(parts.front()) + " does not lead to a real path";
}

void AddResolve(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<ResolveOptions>();
  CLI::App* resolve = group.add_subcommand(
      "resolve",
      "The real path of each DLName path (NAME/rest...), one a line (--tsv, --json: a table of "
      "each path and its real path)");
  resolve->add_option("PATH", o->paths, "DLName paths such as DATA/plans/plan.txt")->required();
  resolve->callback([&tool, o] {
    WarnOfBadLines(tool, "dlname resolve");
    WarnIfInactive();
    Table table({"dlname path", "real path"});
    // A path that fails is told and the loop goes on, so one bad path does not cost the answers to
    // the others.
    for (const std::string& p : o->paths) {
      XEBUnicodeString path = Text(p), real;
      const HRESULT hr = HalvexMorlaDLNameServices::GetRealPathfromDLName(path, real);
      if (FAILED(hr)) {
        tool.Fail("dlname resolve", "cannot resolve " + Quote(p), hr);
      } else if (real.GetLengthInChar() == 0) {
        tool.Refuse("dlname resolve", "cannot resolve " + Quote(p) + ": " + WhyNotResolved(p));
      }
      const bool resolved = SUCCEEDED(hr) && real.GetLengthInChar() != 0;
      // One answer a path, one a line, as realpath prints them; the table
      // keeps the question beside it.
      if (tool.style() == Style::kAligned) {
        // An unresolved path prints no line here, so output lines need not match the arguments one
        // for one. In the table it keeps its row, with an empty cell.
        if (resolved) Out().Append(Narrow(real) + "\n");
        continue;
      }
      table.Row({p, resolved ? Cell(Narrow(real)) : Cell::None()});
    }
    if (tool.style() != Style::kAligned) table.Print(tool);
  });
}

// A folder as Windows compares it: without regard to case, both separators
// alike, runs of them as one, none at the end.
std::u16string FoldedFolder(XEBUnicodeString folder) {
  // The parameter is a copy, so lowering it leaves the registry's string alone. On Windows
  // "C:\Data//Plans\" folds to "c:\data\plans": the second slash is dropped in the loop and the
  // last separator after it.
  folder.ToLower();
  std::u16string folded;
  for (const char16_t c : folder.Utf16()) {
    const bool separator = XEBIsNativeSeparator(c);
    if (separator && !folded.empty() && folded.back() == u'\\') continue;
    folded.push_back(separator ? u'\\' : c);
  }
  // A lone separator is kept, so a root does not fold to the empty string.
  if (folded.size() > 1 && folded.back() == u'\\') folded.pop_back();
  return folded;
}

// On Windows, where a folder has many spellings, the first DLName whose
// folder differs from folder only in case or separators, told as a hint
// after the refusal; the lookup itself stays exact. Empty when none does.
std::string SpellingHint(const std::string& folder) {
  // FoldedFolder ignores case, which would match different folders where names are case-sensitive;
  // hence no hint on those platforms.
  if (XEBNativeSeparator() != u'\\') return {};
  const std::u16string wanted = FoldedFolder(Text(folder));
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  if (FAILED(XEBGetDLNameList(nullptr, nullptr, &count, &names))) return {};
  std::string hint;
  // The loop ends once hint is filled, so the first match in registry order is the one told, and
  // control still reaches the call that frees names.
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
  bool within = false;
};

// path written as a DLName path (PARTS/sub/a.prt) through the DLName whose
// folder holds it, the deepest such folder first, then registry order;
// empty when no DLName's folder holds it.
std::string WithinDLName(const std::string& path) {
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  if (FAILED(XEBGetDLNameList(nullptr, nullptr, &count, &names))) return "";
  const XEBUnicodeString asked = Text(path);
  // The folder itself is the DLName alone: a file name joined onto both.
  XEBUnicodeString probe = asked;
  const XEBUnicodeString mark("x");
  // XEBPathBelow gives what lies below a folder, so the folder itself needs another way in. With
  // PARTS as /srv/parts and the path /srv/parts, the probe /srv/parts/x leaves the rest "x", which
  // is then cleared, and the answer is PARTS alone.
  XEBMakePath(&probe, &mark);
  std::string best;
  std::size_t best_depth = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XEBUnicodeString* folder = nullptr;
    XEBGetDLName(names[i], &folder);  // the registry's own string
    if (folder == nullptr) continue;
    XEBUnicodeString rest;
    if (!XEBPathBelow(*folder, asked, rest)) {
      if (!XEBPathBelow(*folder, probe, rest) || Narrow(rest) != "x") continue;
      rest = XEBUnicodeString();
    }
    // Length in characters stands for depth: folders that hold the same path are leading parts of
    // it, so the longer is the deeper. For /srv/parts/sub/a.prt, /srv has 4 and /srv/parts has 10,
    // so the second wins. An equal length does not replace the earlier name, which keeps registry
    // order.
    const std::size_t depth = folder->GetLengthInChar();
    if (!best.empty() && depth <= best_depth) continue;
    std::string written = Narrow(*names[i]);
    std::string remainder = Narrow(rest);
    for (char& c : remainder) {
      // DLName paths are printed with '/', so on Windows a rest of sub\a.prt becomes sub/a.prt.
      if (XEBIsNativeSeparator(static_cast<char16_t>(c))) c = '/';
    }
    if (!remainder.empty()) written += "/" + remainder;
    best = written;
    best_depth = depth;
  }
  XEBDeleteStringArray(names);
  return best;
}

void AddFind(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<FindOptions>();
  CLI::App* find =
      group.add_subcommand("find",
                           "The first DLName whose folder is FOLDER, exactly as written; with "
                           "--within, PATH written as a DLName path through the DLName whose "
                           "folder holds it (/srv/parts/sub/a.prt: PARTS/sub/a.prt)");
  find->add_option("FOLDER", o->folder, "the real folder (with --within: any path)")->required();
  find->add_flag("--within", o->within,
                 "find the DLName whose folder holds FOLDER, the deepest first, and print FOLDER "
                 "as a DLName path");
  find->callback([&tool, o] {
    const std::string& folder = o->folder;
    WarnOfBadLines(tool, "dlname find");
    if (o->within) {
      const std::string written = WithinDLName(folder);
      // Empty also stands for a registry list that could not be read, so that case ends in this
      // same refusal.
      if (written.empty()) {
        return tool.Refuse("dlname find", "no DLName's folder holds " + Quote(folder));
      }
      Out().Append(written + "\n");
      return;
    }
    XEBUnicodeString path = Text(folder), dlname;
    const HRESULT hr = HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, dlname);
    // The name found decides, not hr, which is looked at only when there is none, to tell an empty
    // argument from a folder no DLName has.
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
      "report",
      "Register the folder named by XEBReport as DLNameReportLocation for this process only, and "
      "show it (the definitions file is not changed: each program registers it when it starts)");
  report->callback([&tool] {
    XEBUnicodeString dlname;
    const HRESULT hr = HalvexMorlaDLNameServices::SetReportLocationDLName(dlname);
    // E_FAIL is read as the variable not being set, and must be tested before FAILED, which would
    // take it in and report a folder that could not be registered.
    if (hr == E_FAIL) return tool.Fail("dlname report", "XEBReport is not set");
    if (FAILED(hr)) {
      const char* folder = XEBGetEnv("XEBReport");
      // The variable is read again just for the message; a null result is replaced by "", as a
      // std::string cannot be made from a null pointer.
      return tool.Fail(
          "dlname report",
          "cannot register XEBReport's folder " + Quote(folder != nullptr ? folder : ""), hr);
    }
    XEBUnicodeString real;
    // The folder shown comes back from the registry through the new name, not from the variable,
    // so the table shows what a later lookup in this process would get.
    HalvexMorlaDLNameServices::GetRealPathfromDLName(dlname, real);
    Table table({"dlname", "folder"});
    table.Row({Narrow(dlname), Narrow(real)});
    table.Print(tool);
    // The table waits in Out's own buffer; without this flush the note on standard error could
    // appear ahead of it.
    Out().Flush();
    std::cerr << "halvexfs: dlname report: registered for this process only; the definitions file "
                 "is unchanged\n";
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
    // Being inactive is an answer, not an error, so it is recorded with No where the failed query
    // above uses Fail. Any value other than 1 counts as inactive.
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
    // This reads the file afresh, where WarnOfBadLines reports what was met when the process
    // loaded it. Bad lines do not make the read fail: they come back in problems beside the good
    // definitions.
    const HRESULT hr = XEBReadDLNameDefinitions(Text(file), definitions, problems);
    if (FAILED(hr)) {
      return FailOnFile(tool, "dlname check", "cannot read", file, hr,
                        problems.empty() ? "" : problems[0].what);
    }
    // Bad lines are the answer asked for here, so they go to standard output, not to standard
    // error as warnings do elsewhere.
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
  // Exactly one subcommand must be given, so a bare "dlname" is a usage error from CLI11 and does
  // not pass silently.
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
