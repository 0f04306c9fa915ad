// halvexfs stat, mkdirs, tmp and access: the file-system queries and the
// folder services.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBTime.h"

namespace halvexfs {
namespace {

// The cast keeps a byte above 0x7F, as found in UTF-8 text, from becoming a negative value where
// char is signed.
bool IsNativeSeparator(char c) { return XEBIsNativeSeparator(static_cast<unsigned char>(c)); }

// The temporary directory as text, for messages; empty when unknown.
std::string TemporaryDirectory() {
  XEBUnicodeString* temp = nullptr;
  const HRESULT hr = XEBGetTempDirectory(&temp);
  // Ownership is taken before hr is looked at, so the string is freed on the failing path too; a
  // null temp is harmless here.
  const std::unique_ptr<XEBUnicodeString> owned(temp);
  return SUCCEEDED(hr) && owned ? Narrow(*owned) : std::string();
}

// The status of path itself (follow_link 0) or of what a final link leads to.
bool StatusOf(const std::string& path, XEBStat64& status, int follow_link) {
  // Every failure comes back as the same false, so a caller cannot tell a missing path from one it
  // may not look at. With follow_link 1 a link with a missing target also gives false, which
  // callers detect by asking again with 0.
  XEBUnicodeString text = Text(path);
  return SUCCEEDED(XEBFileStat64(&text, &status, follow_link));
}

// Links are followed, so a link to a folder counts as a folder and a dangling one does not.
bool IsFolder(const std::string& path) {
  XEBStat64 status{};
  return StatusOf(path, status, 1) && S_ISDIR(status.st_mode);
}

// Everything in front of the last native separator of path, the root keeping
// its separator; "." for a path without one.
std::string ParentOf(const std::string& path) {
  // Works backwards with end and keep as lengths, not indexes. For "/a/b//" the trailing
  // separators take end from 6 to 4, the name takes it to 3, and the result is the first two
  // characters, "/a".
  std::size_t end = path.size();
  while (end > 0 && IsNativeSeparator(path[end - 1])) --end;  // trailing ones
  while (end > 0 && !IsNativeSeparator(path[end - 1])) --end;
  if (end == 0) return ".";
  std::size_t keep = end;
  while (keep > 1 && IsNativeSeparator(path[keep - 2])) --keep;
  // keep still counts one separator here. Dropping it from "/" would leave an empty string, and
  // from "C:\" the text "C:", which means the current folder of that drive rather than its root.
  if (keep == 1 || (keep == 3 && path[1] == ':')) return path.substr(0, keep);  // "/", "C:\"
  return path.substr(0, keep - 1);
}

// An unknown date is the text "-"; StatPaths compares against exactly that text to make an empty
// cell, so the two must change together.
std::string CreationDate(const std::string& path, bool iso) {
  XEBUnicodeString text = Text(path), date;
  if (!iso) {
    return SUCCEEDED(HalvexFileServices::GetFileDateOfCreation(text, date)) ? Narrow(date) : "-";
  }
  XEBStat64 status{};
  return StatusOf(path, status, 1) ? IsoTime(static_cast<std::int64_t>(status.st_ctime)) : "-";
}

std::string ModificationDate(const std::string& path, bool iso) {
  XEBStat64 status{};
  if (!StatusOf(path, status, 1)) return "-";
  const auto seconds = static_cast<std::int64_t>(status.st_mtime);
  // Both forms start from the same seconds value, so --iso changes the notation and not the moment
  // shown.
  if (iso) return IsoTime(seconds);
  // The form of the creation date beside it.
  return Narrow(XEBTime(seconds).ConvertToString("%m/%d/%y %H:%M", 0));
}

// The parser writes into these fields while it reads the command line; a flag that is not given
// leaves its default of false.
struct StatOptions {
  std::vector<std::string> paths;
  bool iso = false;
  bool dlname = false;
};

void AddStat(CLI::App& app, Tool& tool) {
  // The parser keeps references to the fields of *o, and the callback runs after this function has
  // returned. The callback's copy of the shared pointer keeps the options alive until then; tool
  // is held by reference and must outlive app.
  auto o = std::make_shared<StatOptions>();
  CLI::App* stat = app.add_subcommand(
      "stat",
      "Whether each PATH (asked about as given) is a file, read-only and readable, its size in "
      "KiB, its creation and modification dates (exit 1: a path cannot be read). The creation "
      "date is the file system's birth time where it records one, else the modification time. "
      "--tsv and --json give the size in bytes and the dates in ISO 8601");
  stat->add_option("PATH", o->paths, "the files or folders to ask about")->required();
  stat->add_flag("--iso", o->iso, "dates as ISO 8601, local time with its offset");
  stat->add_flag("--dlname", o->dlname,
                 "each PATH is a DLName path (PARTS/sub/a.prt); XEBDLN://PARTS/sub/a.prt is one "
                 "without it");
  stat->callback([&tool, o] { StatPaths(tool, o->paths, o->iso, o->dlname); });
}

// Why the chain of path could not be made: the first component that is in
// the way, and what is wrong with it.
std::string WhyNoChain(const std::string& path, HRESULT hr) {
  // Runs after a failed creation and changes nothing: it asks about ever longer prefixes until one
  // is in the way. With "/a/b/c" where b is a plain file, "/a" passes and "/a/b" is reported as
  // not a folder.
  std::size_t at = 0;
  // The root ("/", "C:\") is there or nothing is.
  if (path.size() >= 2 && path[1] == ':') at = 2;
  while (at < path.size() && IsNativeSeparator(path[at])) ++at;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsNativeSeparator(path[end])) ++end;
    const std::string prefix = path.substr(0, end);
    XEBStat64 status{};
    if (!StatusOf(prefix, status, 1)) {
      // The followed query has failed; if the unfollowed one succeeds, the entry itself exists and
      // is a link leading nowhere. Without this step it would be described as a folder that could
      // not be created.
      if (StatusOf(prefix, status, 0)) return Quote(prefix) + " is a link whose target is missing";
      const std::string parent = ParentOf(prefix);
      // The parent has passed as a folder or is the starting point, so its permission is the
      // likeliest obstacle. If it would accept a new entry, the error of the creation itself is
      // given instead.
      const HRESULT may = XEBMayCreateIn(Text(parent));
      return Quote(prefix) + " could not be created: " + (FAILED(may) ? Reason(may) : Reason(hr));
    }
    if (!S_ISDIR(status.st_mode)) return Quote(prefix) + " is not a folder";
    at = end;
    while (at < path.size() && IsNativeSeparator(path[at])) ++at;
  }
  // Reached when each component now proves to be a folder, for instance because another process
  // made it meanwhile; the original error is all that is left to tell.
  return Reason(hr);
}

struct MakeFoldersOptions {
  std::string path;
};

void AddMakeFolders(CLI::App& app, Tool& tool) {
  auto o = std::make_shared<MakeFoldersOptions>();
  CLI::App* mkdirs =
      app.add_subcommand("mkdirs", "Make sure folder PATH exists, creating its missing chain");
  mkdirs->add_option("PATH", o->path, "the folder")->required();
  mkdirs->callback([&tool, o] {
    const std::string& path = o->path;
    const std::string what = "cannot create folder " + Quote(path);
    if (path.empty()) return tool.Fail("mkdirs", what + ": the path is empty");
    // The chain walk needs a folder that is there to start from: a relative
    // path is taken from the current folder, as mkdir -p takes it.
    XEBUnicodeString folder = Text(path);
    // A root length of 0 marks a relative path. Only the text handed to the service is made
    // absolute; messages and later queries keep the path as typed, which names the same place
    // while the current folder stays the same.
    if (XEBPathRootLength(folder) == 0) {
      std::error_code error;
      // This overload reports failure through error instead of throwing, so error must be tested
      // before the text is used. u8string gives char8_t units, hence the copy into a plain string
      // further down.
      const std::u8string current = std::filesystem::current_path(error).u8string();
      if (error) {
        return tool.Fail("mkdirs", what + ": the current folder is unknown: " + error.message());
      }
      folder = Text(Joined(std::string(current.begin(), current.end()), path));
    }
    const HRESULT hr = HalvexFileServices::TestFolders(folder);
    if (FAILED(hr)) return tool.Fail("mkdirs", what + ": " + WhyNoChain(path, hr));
    // The service is content with anything at the path.
    XEBStat64 status{};
    // After a successful TestFolders something is at the path, so a followed query that finds
    // nothing is taken to mean a dangling link.
    if (!StatusOf(path, status, 1)) {
      return tool.Fail("mkdirs", what + ": it exists and is a link whose target is missing");
    }
    if (!S_ISDIR(status.st_mode)) tool.Fail("mkdirs", what + ": it exists and is not a folder");
  });
}

// The entry that kept a removal of folder from finishing: the first one in
// a folder that refuses changes, else the first one left, found without
// following links or recursing on the tree's depth.
std::string WhatRemains(const std::string& folder, HRESULT hr) {
  // The stack of folders still to visit replaces recursion, so a very deep tree cannot exhaust the
  // call stack.
  std::vector<std::string> pending{folder};
  std::string first_left;
  while (!pending.empty()) {
    // The text is moved out before pop_back, which destroys the element.
    const std::string current = std::move(pending.back());
    pending.pop_back();
    XEBListValXEBUnicodeString none, names;
    // A folder that cannot be listed or holds nothing has no entry to name and is passed over. The
    // list counts from 1, so the size test must come before names[1] is read.
    if (FAILED(HalvexFileServices::GetFileNames(Text(current), none, names)) || names.Size() == 0) {
      continue;
    }
    XEBUnicodeString child = Text(current);
    XEBMakePath(&child, &names[1]);
    // Removing an entry needs the same right to change the containing folder as creating one, so
    // this query doubles as a removal test. A refusal ends the search at once, even when
    // first_left already holds an earlier entry.
    if (const HRESULT may = XEBMayCreateIn(Text(current)); FAILED(may)) {
      return Quote(Narrow(child)) + " could not be removed: " + Reason(may);
    }
    if (first_left.empty()) first_left = Narrow(child);
    // Pushed last to first because the stack hands back the newest item: for a, b, c the next
    // folder visited is a, so the search goes in listing order.
    for (int i = names.Size(); i >= 1; --i) {
      XEBUnicodeString path = Text(current);
      XEBMakePath(&path, &names[i]);
      XEBStat64 status{};
      // With follow_link 0 a link to a folder is not pushed, which keeps the walk inside the tree
      // and out of link cycles.
      if (SUCCEEDED(XEBFileStat64(&path, &status, 0)) && S_ISDIR(status.st_mode)) {
        pending.push_back(Narrow(path));
      }
    }
  }
  if (first_left.empty()) return Reason(hr);
  return Quote(first_left) + " could not be removed: " + Reason(hr);
}

struct TemporaryCreateOptions {
  std::string name;
  bool unique = false;
};

void AddTemporaryCreate(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<TemporaryCreateOptions>();
  CLI::App* create =
      group.add_subcommand("create",
                           "Create folder NAME (mode 0700) in the temporary directory and print "
                           "its path (--tsv, --json: a table of the path and the name)");
  create->add_option("NAME", o->name, "the folder's name")->required();
  create->add_flag("--unique", o->unique, "append _ and a new identifier to the name");
  create->callback([&tool, o] {
    const std::string& name = o->name;
    XEBUnicodeString full, folder;
    // full receives the path and folder the name of what was made. The table prints folder rather
    // than the name typed, since --unique changes it.
    const HRESULT hr =
        HalvexFileServices::CreateTemporaryFolder(Text(name), full, folder, o->unique ? 1 : 0);
    const std::string what = "cannot create " + Quote(name) + " in the temporary directory";
    // This code is treated as an objection to the name itself, so it gets its own wording before
    // the general failure below.
    if (hr == E_INVALIDARG) {
      return tool.Fail("tmp create", what + (name.empty() ? ": the name is empty"
                                                          : ": the name must be a relative name "
                                                            "without a .. component"));
    }
    if (FAILED(hr)) return tool.Fail("tmp create", what + " " + Quote(TemporaryDirectory()), hr);
    // One answer, printed as mktemp -d prints it; --tsv and --json keep the
    // table with the name.
    if (tool.style() == Style::kAligned) {
      Out().Append(Narrow(full) + "\n");
      return;
    }
    Table table({"path", "name"});
    table.Row({Narrow(full), Narrow(folder)});
    table.Print(tool);
  });
}

struct TemporaryDeleteOptions {
  std::string path;
};

void AddTemporaryDelete(CLI::App& group, Tool& tool) {
  auto o = std::make_shared<TemporaryDeleteOptions>();
  CLI::App* remove = group.add_subcommand(
      "delete",
      "Remove folder PATH with its content, only if it lies inside the temporary directory "
      "(exit 1: refused, or nothing there)");
  remove->add_option("PATH", o->path, "the folder")->required();
  remove->callback([&tool, o] {
    const std::string& path = o->path;
    HRESULT hr = S_OK;
    {
      // The inner block ends the progress display before a message is written; hr is declared
      // outside it to survive.
      const Progress progress("removing " + Quote(path), false);
      hr = HalvexFileServices::DeleteTemporaryFolder(Text(path));
    }
    if (SUCCEEDED(hr)) return;
    const std::string what = "cannot remove " + Quote(path);
    // E_FAIL stands for a refusal, and this cause is tested first: the general text below would
    // blame PATH when the temporary directory itself is the obstacle.
    if (hr == E_FAIL && XEBIsRootOrHomeFolder(Text(TemporaryDirectory()))) {
      return tool.Refuse(
          "tmp delete",
          "refused to remove " + Quote(path) + ": the temporary directory " +
              Quote(TemporaryDirectory()) + " is a file-system root or the home folder; set " +
              XEBTempDirectorySetting() + " to a folder of its own; nothing was removed");
    }
    if (hr == E_FAIL) {
      return tool.Refuse("tmp delete", "refused to remove " + Quote(path) +
                                           ": it is not a folder inside the temporary directory " +
                                           Quote(TemporaryDirectory()) + "; nothing was removed");
    }
    XEBStat64 status{};
    // Asked without following, so a dangling link counts as something that is there and goes on to
    // the tests below.
    if (!StatusOf(path, status, 0)) return tool.Refuse("tmp delete", what + ": nothing is there");
    if (!S_ISDIR(status.st_mode)) {
      // This second query overwrites status with the link's target. A link to a folder gets its
      // own message; a plain file, a link to one and a dangling link fall through to the next.
      if (StatusOf(path, status, 1) && S_ISDIR(status.st_mode)) {
        return tool.Fail("tmp delete", what + ": it is a link, and links are never followed");
      }
      return tool.Fail("tmp delete", what + ": not a folder");
    }
    // What remains is a real folder still present after the attempt, so part of its content may
    // already be gone; WhatRemains looks for the entry that stopped it.
    tool.Fail("tmp delete", "cannot remove all of " + Quote(path) + ": " + WhatRemains(path, hr));
  });
}

void AddTemporaryFolders(CLI::App& app, Tool& tool) {
  CLI::App* group = app.add_subcommand("tmp", "Working folders in the temporary directory");
  // Exactly one of the subcommands must be given; tmp by itself is a usage error.
  group->require_subcommand(1);
  AddTemporaryCreate(*group, tool);
  AddTemporaryDelete(*group, tool);
}

struct AccessOptions {
  std::string folder, name;
};

void AddAccess(CLI::App& app, Tool& tool) {
  auto o = std::make_shared<AccessOptions>();
  CLI::App* access = app.add_subcommand(
      "access",
      "Whether a new file NAME may be created in FOLDER: what the file service finds (the "
      "target exists, is read-only) and whether the folder exists, is a folder and this user "
      "may create files in it (exit 1: no)");
  access->add_option("FOLDER", o->folder, "the folder")->required();
  access->add_option("NAME", o->name, "the file name")->required();
  access->callback([&tool, o] {
    const std::string &folder_text = o->folder, &name_text = o->name;
    if (name_text.empty()) return tool.Fail("access", "the file name is empty");
    XEBUnicodeString folder = Text(folder_text), name = Text(name_text), message;
    const HRESULT found = HalvexFileServices::ValidateFileAccess(folder, name, message);
    const bool read_only = HalvexFileServices::IsFileReadOnly(folder, name) == 1;
    // The join is done on a copy, leaving folder as given. For FOLDER /w and NAME sub/a.prt the
    // target is /w/sub/a.prt, and the folder questions below are about /w/sub.
    XEBUnicodeString target = folder;
    XEBMakePath(&target, &name);
    // The folder the new file would go into: NAME may hold folders of its own.
    const std::string into = ParentOf(Narrow(target));
    // The word struct is required because a function named stat hides the type's plain name.
    struct stat record {};
    // Existing and being a folder are separate answers: a plain file at this path gives yes here
    // and no to the next question.
    const bool folder_exists = XEBGetFileInfo(Text(into), &record) == 0;
    const bool is_folder = IsFolder(into);
    const HRESULT may = XEBMayCreateIn(Text(into));

    // A failure from ValidateFileAccess is used purely as the answer that the target is there; the
    // state of the folder comes from the separate queries above.
    const bool exists = FAILED(found);
    // The file name itself must be one the file system can hold (Linux: 255
    // bytes), or no creation can succeed whatever the folder allows.
    const std::u16string_view units = target.Utf16();
    // Finds where the last component starts, so that folders inside NAME do not count towards its
    // length. units is a view into target, which must not change while it is used.
    std::size_t last = units.size();
    while (last > 0 && !XEBIsNativeSeparator(units[last - 1])) --last;
    const XEBUnicodeString file_name =
        XEBUnicodeString::FromUtf16(std::u16string(units.substr(last)));
    // The name fits when the number of units that fit equals its whole length. Units and bytes
    // differ: 100 characters of three UTF-8 bytes each make 300 bytes, over the limit although
    // they are just 100 units.
    const bool name_fits = XEBFileNameUnitsThatFit(file_name, XEBUnicodeString()) ==
                           static_cast<std::ptrdiff_t>(file_name.GetLengthInChar());
    // The read-only answer is reported but takes no part, since an existing target already rules
    // out a new file.
    const bool yes = !exists && SUCCEEDED(may) && name_fits;
    Table table({"question", "answer", "detail"});
    // A person reads the paths quoted; a program gets them as they are.
    const auto shown = [&tool](const std::string& path) {
      return tool.style() == Style::kAligned ? Quote(path) : path;
    };
    table.Row({"target exists", Cell::Truth(exists), shown(Narrow(target))});
    table.Row({"target is read-only", Cell::Truth(read_only),
               message.GetLengthInChar() > 0 ? Narrow(message) : ""});
    table.Row({"folder exists", Cell::Truth(folder_exists), shown(into)});
    table.Row({"is a folder", Cell::Truth(is_folder), ""});
    table.Row(
        {"may create files in it", Cell::Truth(SUCCEEDED(may)), SUCCEEDED(may) ? "" : Reason(may)});
    table.Row({"name fits the file system", Cell::Truth(name_fits),
               name_fits ? "" : "a file name holds at most 255 bytes"});
    table.Row({"new file may be created", Cell::Truth(yes), ""});
    table.Print(tool);
    // A negative answer is marked after the table is printed, so the reader still sees which
    // question failed.
    if (!yes) tool.No();
  });
}

}  // namespace

void StatPaths(Tool& tool, const std::vector<std::string>& paths, bool iso_asked, bool dlname) {
  // Programs get bytes and ISO 8601 dates; a person the service's forms.
  const bool machine = tool.style() != Style::kAligned;
  // Machine styles force ISO dates whether or not --iso was given.
  const bool iso = iso_asked || machine;
  Table table({"path", "file", "read-only", machine ? "size" : "size KiB", "created", "modified",
               "readable"});
  // Columns count from 0, so 3 is the size; adding a column before it means changing this number.
  table.AlignRight(3);
  for (const std::string& given : paths) {
    std::string p;
    // A path that cannot be resolved gets no row, and the remaining paths are still handled.
    if (!RealPathOf(tool, "stat", given, dlname, p)) continue;
    XEBUnicodeString path = Text(p), none;
    const unsigned char exists = HalvexFileServices::IsFileAlreadyExist(path);
    // An empty folder joins onto nothing: the service asks about p itself.
    const unsigned char read_only = HalvexFileServices::IsFileReadOnly(none, path);
    double size = 0.0;
    const HRESULT sized = HalvexFileServices::GetFileSize(path, size);
    // Starts at 0 and the call's own result is not looked at, so a call that leaves the value
    // alone counts as unreadable.
    unsigned char readable = 0;
    HalvexFileServices::IsPathAvailable(path, readable);
    // A path that cannot be read is a negative answer, not a failure.
    if (readable != 1) tool.No();
    const std::string created = CreationDate(p, iso), modified = ModificationDate(p, iso);
    // The cast drops any fraction: a size of 2.5 shows as 2.
    Cell size_cell = SUCCEEDED(sized) ? Cell::Number(static_cast<long long>(size)) : Cell::None();
    XEBStat64 status{};
    if (machine) {
      // The exact byte count comes from the status, yet the service must also have given a size;
      // otherwise the cell stays empty in both styles.
      size_cell = SUCCEEDED(sized) && StatusOf(p, status, 1)
                      ? Cell::Number(static_cast<long long>(status.st_size))
                      : Cell::None();
    }
    // The row carries the path as given, not the resolved p, so output can be matched to the
    // arguments.
    table.Row({given, Cell::Truth(exists == 1), Cell::Truth(read_only == 1), size_cell,
               created == "-" ? Cell::None() : Cell(created),
               modified == "-" ? Cell::None() : Cell(modified), Cell::Truth(readable == 1)});
  }
  table.Print(tool);
}

// The order of these calls is the order in which the help lists the commands.
void AddFileCommands(CLI::App& app, Tool& tool) {
  AddStat(app, tool);
  AddMakeFolders(app, tool);
  AddTemporaryFolders(app, tool);
  AddAccess(app, tool);
}

}  // namespace halvexfs
