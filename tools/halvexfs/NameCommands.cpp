// halvexfs name: file-name and extension analysis, name and path validation.
#include <iostream>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"

namespace halvexfs {

void AddNameCommands(CLI::App& app, Tool& tool) {
  CLI::App* name = app.add_subcommand("name", "Analyse and check file names and paths as text");
  name->require_subcommand(1);

  static std::vector<std::string> ext_paths;
  CLI::App* ext = name->add_subcommand(
      "ext", "Print the extensions and names of each PATH (model.prt.3: prt, prt.3, prt.*)");
  ext->add_option("PATH", ext_paths, "names or paths to analyse")->required();
  ext->callback([&tool] {
    Table table({"path", "extension", "with version", "generic", "name", "without extension"});
    for (const std::string& text : ext_paths) {
      XEBUnicodeString path = Text(text);
      table.Row({text, Narrow(HalvexFileServices::GetFileExtension(path, 0)),
                 Narrow(HalvexFileServices::GetFileExtension(path, 1)),
                 Narrow(HalvexFileServices::GetFileGenericExtension(path)),
                 Narrow(HalvexFileServices::GetFileName(path, 1)),
                 Narrow(HalvexFileServices::GetFileName(path, 0))});
    }
    table.Print(tool);
  });

  static std::string check_brief;
  CLI::App* check = name->add_subcommand(
      "check", "Tell whether BRIEF holds a forbidden character (\\ / : * ? \" | < > , ! ; @) (exit 1: it does)");
  check->add_option("BRIEF", check_brief, "the brief name (a file name without folder)")
      ->required();
  check->callback([&tool] {
    if (SUCCEEDED(HalvexFileServices::XEBCheckSpecialChar(Text(check_brief)))) {
      std::cout << "accepted\n";
    } else {
      std::cout << "refused: holds a forbidden character\n";
      tool.No();
    }
  });

  static std::string clean_brief;
  CLI::App* clean = name->add_subcommand(
      "clean", "Print BRIEF without its forbidden characters and outer spaces (exit 1: nothing removed)");
  clean->add_option("BRIEF", clean_brief, "the brief name")->required();
  clean->callback([&tool] {
    XEBUnicodeString brief = Text(clean_brief), cleaned;
    const HRESULT hr = HalvexFileServices::XEBRemoveSpecialChar(brief, cleaned);
    tool.Report("name clean", hr, "cannot clean " + Quote(clean_brief));
    if (FAILED(hr)) return;
    // Nothing removed, the empty name included, is nothing done.
    if (cleaned == brief) tool.No();
    std::cout << Narrow(cleaned) << "\n";
  });

  static std::string fit_folder, fit_name, fit_extension;
  CLI::App* fit = name->add_subcommand(
      "fit",
      "Print NAME, shortened so that FOLDER\\NAME.EXT keeps to 259 characters (exit 1: shortened; 2: no room)");
  fit->add_option("FOLDER", fit_folder, "the folder")->required();
  fit->add_option("NAME", fit_name, "the file name")->required();
  fit->add_option("EXT", fit_extension, "the extension, with or without its dot")->required();
  fit->callback([&tool] {
    XEBUnicodeString folder = Text(fit_folder), file = Text(fit_name),
                     extension = Text(fit_extension);
    XEBUnicodeString shortened;
    const HRESULT hr = HalvexFileServices::CheckFilePathLength(folder, file, extension, shortened);
    tool.Report("name fit", hr,
                "cannot fit " + Quote(fit_name) + " into " + Quote(fit_folder) +
                    ": the folder and extension leave no room for a file name");
    if (hr == S_OK) std::cout << fit_name << "\n";
    if (hr == S_FALSE) std::cout << Narrow(shortened) << "\n";
  });

  static std::string validate_brief, validate_extension;
  CLI::App* validate =
      name->add_subcommand("validate", "Print BRIEF completed with EXT, or why it is refused (exit 1: refused)");
  validate->add_option("BRIEF", validate_brief, "the brief name")->required();
  validate->add_option("EXT", validate_extension, "the extension, appended as given")->required();
  validate->callback([&tool] {
    XEBUnicodeString brief = Text(validate_brief), extension = Text(validate_extension), key;
    const HRESULT hr = HalvexFileServices::ValidateFormat(brief, extension, key);
    if (SUCCEEDED(hr)) {
      std::cout << Narrow(brief) << "\n";
    } else if (key.GetLengthInChar() > 0) {
      // A refusal is an answer: its message key says why.
      std::cout << "refused: " << Narrow(key) << "\n";
      tool.No();
    } else {
      tool.Fail("name validate", "cannot validate " + Quote(validate_brief) +
                                     ": the extension is empty", hr);
    }
  });

  static std::string match_format, match_path;
  CLI::App* match = name->add_subcommand(
      "match", "Tell whether the extension in FORMAT, as in \"Text (*.txt)\", is that of PATH (exit 1: no)");
  match
      ->add_option("FORMAT", match_format, "a format text ending one character after its extension")
      ->required();
  match->add_option("PATH", match_path, "the file name or path")->required();
  match->callback([&tool] {
    XEBUnicodeString format = Text(match_format), path = Text(match_path);
    if (HalvexFileServices::FormatCorrespondingWithFileExtension(format, path) == 1) {
      std::cout << "match\n";
    } else {
      std::cout << "no match\n";
      tool.No();
    }
  });
}

}  // namespace halvexfs
