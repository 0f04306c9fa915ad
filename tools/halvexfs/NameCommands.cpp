// halvexfs name: file-name and extension analysis, name and path validation.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"
#include "platform/XEBFileSystem.h"

namespace halvexfs {
namespace {

// Registers the "name" group of subcommands, which treat file names and paths as text. For each
// subcommand a builder allocates an options struct, binds the command-line arguments to its fields
// and installs a callback that runs once parsing has filled them. The callback converts the
// arguments with Text, asks HalvexFileServices for the answer and writes it as a table or a bare
// line. A negative answer is marked through tool.No(), separately from what is printed, so a
// callback still prints after calling it.
struct ExtOptions {
  std::vector<std::string> paths;
};

// The callback runs after this function has returned, so it holds the options through a copied
// shared_ptr; capturing o by reference would leave it dangling. The Tool is captured by reference
// and must outlive the parser. The other builders here follow the same pattern.
void AddExt(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<ExtOptions>();
  CLI::App* ext = group.add_subcommand(
      "ext", "Print the extensions and names of each PATH (model.prt.3: prt, prt.3, prt.*)");
  ext->add_option("PATH", o->paths, "names or paths to analyse")->required();
  ext->callback([&tool, o] {
    Table table({"path", "extension", "with version", "generic", "name", "without extension"});
    for (const std::string& text : o->paths) {
      XEBUnicodeString path = Text(text);
      // The cells must keep the order of the header above. The second argument picks the variant:
      // for model.prt.3, GetFileExtension gives prt with 0 and prt.3 with 1, while GetFileName
      // keeps the extension with 1 and drops it with 0.
      table.Row({text, Narrow(HalvexFileServices::GetFileExtension(path, 0)),
                 Narrow(HalvexFileServices::GetFileExtension(path, 1)),
                 Narrow(HalvexFileServices::GetFileGenericExtension(path)),
                 Narrow(HalvexFileServices::GetFileName(path, 1)),
                 Narrow(HalvexFileServices::GetFileName(path, 0))});
    }
    table.Print(tool);
  });
}

struct CheckOptions {
  std::string brief;
};

void AddCheck(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<CheckOptions>();
  CLI::App* check = group.add_subcommand(
      "check",
      "Tell whether BRIEF holds a forbidden character (\\ / : * ? \" | < > , ! ; @) (exit 1: it "
      "does)");
  check->add_option("BRIEF", o->brief, "the brief name (a file name without folder)")->required();
  check->callback([&tool, o] {
    const bool accepted = SUCCEEDED(HalvexFileServices::XEBCheckSpecialChar(Text(o->brief)));
    if (!accepted) tool.No();
    // The aligned style, meant for a person, gets a plain sentence; the other styles get a one-row
    // table, so that a script reads the same shape as from any other table.
    if (tool.style() != Style::kAligned) {
      Table table({"brief", "accepted"});
      table.Row({o->brief, Cell::Truth(accepted)});
      return table.Print(tool);
    }
    std::cout << (accepted ? "accepted\n" : "refused: holds a forbidden character\n");
  });
}

struct CleanOptions {
  std::string brief;
};

void AddClean(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<CleanOptions>();
  CLI::App* clean = group.add_subcommand(
      "clean",
      "Print BRIEF without its forbidden characters and outer spaces (exit 1: nothing removed)");
  clean->add_option("BRIEF", o->brief, "the brief name")->required();
  clean->callback([&tool, o] {
    XEBUnicodeString brief = Text(o->brief), cleaned;
    const HRESULT hr = HalvexFileServices::XEBRemoveSpecialChar(brief, cleaned);
    // The result is reported before anything is printed, and a failure leaves standard output
    // empty.
    tool.Report("name clean", hr, "cannot clean " + Quote(o->brief));
    if (FAILED(hr)) return;
    // Nothing removed, the empty name included, is nothing done.
    if (cleaned == brief) tool.No();
    std::cout << Narrow(cleaned) << "\n";
  });
}

struct FitOptions {
  std::string folder, name, extension;
};

void AddFit(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<FitOptions>();
  // The help text shows the separator of the platform the tool runs on, so it is built here rather
  // than written into the literal.
  const std::string separator(1, static_cast<char>(XEBNativeSeparator()));
  CLI::App* fit = group.add_subcommand(
      "fit", "Print NAME, shortened so that FOLDER" + separator +
                 "NAME.EXT keeps to 259 characters (the separator counted as one) and NAME.EXT "
                 "is a file name the system can hold (Linux: 255 bytes of UTF-8, never cut "
                 "inside a character) (exit 1: shortened; 2: no room)");
  fit->add_option("FOLDER", o->folder, "the folder")->required();
  fit->add_option("NAME", o->name, "the file name")->required();
  fit->add_option("EXT", o->extension, "the extension, with or without its dot")->required();
  fit->callback([&tool, o] {
    XEBUnicodeString folder = Text(o->folder), file = Text(o->name), extension = Text(o->extension);
    XEBUnicodeString shortened;
    // S_OK means the name fits as it is, S_FALSE that a shorter one was put in shortened. Both are
    // success codes, so SUCCEEDED could not tell them apart; the lines below compare hr with each
    // value, and a failure prints no name.
    const HRESULT hr = HalvexFileServices::CheckFilePathLength(folder, file, extension, shortened);
    tool.Report("name fit", hr,
                "cannot fit " + Quote(o->name) + " into " + Quote(o->folder) +
                    ": the folder and extension leave no room for a file name");
    if (hr == S_OK) std::cout << o->name << "\n";
    if (hr == S_FALSE) std::cout << Narrow(shortened) << "\n";
  });
}

struct ValidateOptions {
  std::string brief, extension;
};

void AddValidate(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<ValidateOptions>();
  CLI::App* validate = group.add_subcommand(
      "validate", "Print BRIEF completed with EXT, or why it is refused (exit 1: refused)");
  validate->add_option("BRIEF", o->brief, "the brief name")->required();
  validate->add_option("EXT", o->extension, "the extension, appended as given")->required();
  validate->callback([&tool, o] {
    XEBUnicodeString brief = Text(o->brief), extension = Text(o->extension), key;
    // brief goes in as typed and comes back completed with the extension, which is why the output
    // below takes the original from o->brief and the completed name from brief.
    const HRESULT hr = HalvexFileServices::ValidateFormat(brief, extension, key);
    // Three outcomes are told apart here: success; a refusal, which fails but sets a message key;
    // and a failure without a key, which is an error of the call and goes to tool.Fail instead.
    if (SUCCEEDED(hr) || key.GetLengthInChar() > 0) {
      // A refusal is an answer: its message key says why.
      if (FAILED(hr)) tool.No();
      if (tool.style() != Style::kAligned) {
        Table table({"brief", "completed", "refusal"});
        // An accepted name has no refusal, which Cell::None() shows as "-" in text and as null in
        // JSON.
        table.Row({o->brief, Narrow(brief), FAILED(hr) ? Cell(Narrow(key)) : Cell::None()});
        return table.Print(tool);
      }
      std::cout << (SUCCEEDED(hr) ? Narrow(brief) : "refused: " + Narrow(key)) << "\n";
    } else {
      tool.Fail("name validate", "cannot validate " + Quote(o->brief) + ": the extension is empty",
                hr);
    }
  });
}

struct MatchOptions {
  std::string format, path;
};

void AddMatch(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<MatchOptions>();
  CLI::App* match = group.add_subcommand(
      "match",
      "Tell whether the extension in FORMAT, as in \"Text (*.txt)\", is that of PATH (exit 1: no)");
  match->add_option("FORMAT", o->format, "a format text ending one character after its extension")
      ->required();
  match->add_option("PATH", o->path, "the file name or path")->required();
  match->callback([&tool, o] {
    XEBUnicodeString format = Text(o->format), path = Text(o->path);
    // Only a result of exactly 1 is a match; any other value, an error code included, counts as no
    // match.
    const bool matches =
        HalvexFileServices::FormatCorrespondingWithFileExtension(format, path) == 1;
    if (!matches) tool.No();
    if (tool.style() != Style::kAligned) {
      Table table({"format", "path", "match"});
      table.Row({o->format, o->path, Cell::Truth(matches)});
      return table.Print(tool);
    }
    std::cout << (matches ? "match\n" : "no match\n");
  });
}

}  // namespace

void AddNameCommands(CLI::App& app, Tool& tool) {
  CLI::App* group = app.add_subcommand("name", "Analyse and check file names and paths as text");
  // Exactly one subcommand must follow "name"; the parser rejects the bare group.
  group->require_subcommand(1);
  AddExt(*group, tool);
  AddCheck(*group, tool);
  AddClean(*group, tool);
  AddFit(*group, tool);
  AddValidate(*group, tool);
  AddMatch(*group, tool);
}

}  // namespace halvexfs
