// halvexfs prefs: the exchange-space and team-work-space lists with their
// shared export folder, and the preference store that keeps them.
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"
#include "platform/XEBSysPreferenceRepository.h"

namespace halvexfs {
namespace {

// These are the same two words that the --mode checks of show and save accept, so kModes.at() on a
// parsed mode finds its row. A word added to those checks needs a row here too, or at() throws.
const std::map<std::string, ExchangeModeType> kModes = {
    {"exchange", ExchangeSpaceMode},
    {"teamwork", TeamWorkSpaceMode},
};

// Whether the store gives out the services' repository; a store that is
// damaged or in the way is told with its file and the reason.
bool StoreOpens(Tool& tool, const std::string& command) {
  std::string why;
  if (XEBOpenPreferenceRepository("PLMWgp", why) != nullptr) return true;
  // A problem with the settings folder, when there is one, is told in place of the repository's
  // own reason.
  const std::string problem = SettingsFolderProblem();
  tool.Fail(command, "cannot open the preference store: " + (problem.empty() ? why : problem));
  return false;
}

// The lists and the folder mean something only when result is a success: ReadList leaves both
// empty after a failed read.
struct Read {
  HRESULT result = E_FAIL;
  std::vector<std::string> folders;
  std::string export_folder;
};

Read ReadList(ExchangeModeType mode) {
  Read read;
  XEBUnicodeString** folders = nullptr;
  int count = 0;
  XEBUnicodeString export_folder;
  read.result =
      HalvexPreferenceFileServices::ReadPreferenceFile(mode, folders, count, export_folder);
  // After a failed read the array is neither looked at nor released.
  if (SUCCEEDED(read.result)) {
    // The array and its strings are ours to release.
    for (int i = 0; i < count; ++i) {
      read.folders.push_back(Narrow(*folders[i]));
      delete folders[i];
    }
    // This frees only the array of pointers, which is why each string is deleted in the loop after
    // its text has been copied.
    delete[] folders;
    read.export_folder = Narrow(export_folder);
  }
  return read;
}

struct ShowOptions {
  std::string mode = "exchange";
};

void AddShow(CLI::App& prefs, Tool& tool) {
  // The parser writes into these options and runs the callback after AddShow has returned, so the
  // callback holds a share of them to keep them alive.
  auto o = std::make_shared<ShowOptions>();
  CLI::App* show = prefs.add_subcommand("show", "The list of a mode and the export folder");
  show->add_option("--mode", o->mode, "exchange (the default) or teamwork")
      ->check(CLI::IsMember({"exchange", "teamwork"}));
  show->callback([&tool, o] {
    const std::string& mode = o->mode;
    // StoreOpens has already told the failure and set status 2.
    if (!StoreOpens(tool, "prefs show")) return;
    const Read read = ReadList(kModes.at(mode));
    if (FAILED(read.result)) {
      // A list refused for damage (a count its entries cannot back) is told
      // as the damage, not as a list never saved.
      std::string finding;
      // Only E_FAIL is told as damage, with status 2. Any other answer of the check ends as the
      // refusal, with status 1.
      if (XEBCheckPreferenceStore(finding) == E_FAIL) {
        tool.Fail("prefs show", "the preference store is not sound: " + finding);
      } else {
        tool.Refuse("prefs show", "no " + mode + " list is saved");
      }
      return;
    }
    Table table({"kind", "folder"});
    for (const std::string& folder : read.folders) table.Row({mode, folder});
    // The export folder comes last, even after an empty list: folders A and B saved for teamwork
    // give the rows teamwork A, teamwork B and export DIR.
    table.Row({"export", read.export_folder});
    table.Print(tool);
  });
}

struct SaveOptions {
  std::string mode, export_folder;
  std::vector<std::string> entries;
};

void AddSave(CLI::App& prefs, Tool& tool) {
  auto o = std::make_shared<SaveOptions>();
  CLI::App* save = prefs.add_subcommand(
      "save", "Save ENTRY... as the list of a mode, and DIR as the export folder of both");
  save->add_option("--mode", o->mode, "exchange or teamwork")
      ->required()
      ->check(CLI::IsMember({"exchange", "teamwork"}));
  save->add_option("--export", o->export_folder, "the export folder")->required();
  save->add_option("ENTRY", o->entries, "the folders of the list, in order")->required();
  save->callback([&tool, o] {
    const std::string &mode = o->mode, &export_folder = o->export_folder;
    const std::vector<std::string>& entries = o->entries;
    if (!StoreOpens(tool, "prefs save")) return;
    XEBListValXEBUnicodeString list;
    // The order of the command line is kept, and the comparison after the read-back relies on it.
    for (const std::string& entry : entries) list.Append(Text(entry));
    XEBUnicodeString folder = Text(export_folder);
    const ExchangeModeType chosen = kModes.at(mode);
    const HRESULT hr = HalvexPreferenceFileServices::SaveToPreferenceFile(chosen, list, folder);
    tool.Report("prefs save", hr, "the list was not saved");
    // A failure has been told by Report. S_FALSE has set status 1 but still goes on to the
    // read-back.
    if (FAILED(hr)) return;
    // The service does not look at whether the store kept the values: read
    // them back to tell.
    const Read read = ReadList(chosen);
    // The comparison is exact in order, number and spelling: saving A B and reading back B A is a
    // failure, which also raises a status of 1 to 2.
    if (FAILED(read.result) || read.folders != entries || read.export_folder != export_folder) {
      tool.Fail("prefs save", "the preference store did not keep the list");
    }
  });
}

void AddWhere(CLI::App& prefs, Tool& tool) {
  CLI::App* where = prefs.add_subcommand("where", "The preference store's file");
  where->callback([&tool] {
    XEBUnicodeString path;
    const HRESULT hr = XEBGetPreferenceStorePath(path);
    const std::string problem = SettingsFolderProblem();
    // The path could be worked out, but the folder it lies in cannot be used, so the problem is
    // told with status 2 and no path is printed.
    if (SUCCEEDED(hr) && !problem.empty()) return tool.Fail("prefs where", problem);
    tool.Report("prefs where", hr, "no settings folder is named (set XEBSettingsDir)");
    if (SUCCEEDED(hr)) std::cout << Narrow(path) << "\n";
  });
}

void AddCheck(CLI::App& prefs, Tool& tool) {
  CLI::App* check = prefs.add_subcommand(
      "check",
      "Open the store read-only and tell whether it is sound (exit 1: no store yet; exit 2: a "
      "file of the store is damaged or in the way, which it names)");
  check->callback([&tool] {
    std::string finding;
    const HRESULT hr = XEBCheckPreferenceStore(finding);
    // A failed check puts its finding into the error message. Otherwise the finding goes to
    // standard output, and Report only turns S_FALSE into status 1.
    if (FAILED(hr)) {
      tool.Fail("prefs check", "the preference store is not sound: " + finding);
      return;
    }
    std::cout << finding << "\n";
    tool.Report("prefs check", hr);
  });
}

}  // namespace

// The callbacks keep a reference to tool, so it must outlive the parsing of app. Exactly one of
// the four sub-commands has to be given.
void AddPrefsCommands(CLI::App& app, Tool& tool) {
  CLI::App* prefs = app.add_subcommand(
      "prefs", "The exchange and team-work lists and the export folder in the preference store");
  prefs->require_subcommand(1);
  AddShow(*prefs, tool);
  AddSave(*prefs, tool);
  AddWhere(*prefs, tool);
  AddCheck(*prefs, tool);
}

}  // namespace halvexfs
