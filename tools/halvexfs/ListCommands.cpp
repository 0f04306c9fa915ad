// halvexfs ls: the entries of a folder, through the listing service, with
// what a user of ls and find expects on top: long form, natural and other
// orders, the latest version of each part, recursion, NUL-ended records.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HalvexFileServices.h"
#include "Listing.h"
#include "Tool.h"
#include "platform/XEBFileSystem.h"

namespace halvexfs {

namespace {

struct ListOptions {
  std::vector<std::string> dirs;
  std::vector<std::string> extensions;
  bool ignore_case = false;
  bool latest = false;
  bool older = false;
  bool long_form = false;
  std::string sort;
  bool recursive = false;
  bool null = false;
  bool dlname = false;
};

// One listed entry: its path as printed (narrow) and what -l and the orders
// need of its status.
struct Listed {
  std::string path;
  XEBUnicodeString name;
  int type = 0;
  bool have_status = false;
  XEBStat64 status{};
};

const char* KindOf(const Listed& entry) {
  switch (entry.type) {
    case XEB_ENTRY_FILE:
      return "file";
    case XEB_ENTRY_FOLDER:
      return "folder";
    case XEB_ENTRY_LINK:
      return "link";
    default:
      break;
  }
#if !defined(_WIN32)
  if (entry.have_status) {
    const auto mode = entry.status.st_mode;
    if (S_ISFIFO(mode)) return "fifo";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
  }
#endif
  return "other";
}

// The modification time in nanoseconds, as finely as the record keeps it.
std::int64_t ModifiedNanoseconds(const XEBStat64& status) {
#if defined(_WIN32)
  return static_cast<std::int64_t>(status.st_mtime) * 1000000000;
#else
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
#endif
}

// An extension of --ext as the listing compares it: without the spaces
// around it and a leading dot (".prt " is prt).
std::string ExtensionAsGiven(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text[0] == '.') text.erase(0, 1);
  return text;
}

class Lister : public XEBTreeVisitor {
 public:
  Lister(const ListOptions& options, Tool& tool) : o_(options), tool_(tool) {
    for (const std::string& e : o_.extensions) {
      XEBUnicodeString extension = Text(e);
      if (o_.ignore_case) extension.ToLower();
      filter_.push_back(std::move(extension));
    }
  }

  void Run() {
    if (o_.null && tool_.style() != Style::kAligned) {
      tool_.Fail("ls", "--null prints bare records; it goes with neither --tsv nor --json");
      return;
    }
    if (o_.latest && o_.older) {
      tool_.Fail("ls", "--latest and --older are opposites; give one of them");
      return;
    }
    const std::vector<std::string> dirs = o_.dirs.empty() ? std::vector<std::string>{"."} : o_.dirs;
    if (!IsPlain()) progress_.emplace("listing " + Quote(dirs.front()), true);
    for (const std::string& given : dirs) {
      std::string dir;
      if (!RealPathOf(tool_, "ls", given, o_.dlname, dir)) continue;
      dir_ = dir;
      // With several folders each record carries its folder, as find prints.
      prefix_ = dirs.size() > 1 ? Joined(dir, "x") : std::string();
      if (!prefix_.empty()) prefix_.pop_back();
      if (IsPlain()) {
        ListPlainly();
      } else {
        Walk();
      }
    }
    if (!o_.sort.empty()) {
      Sort(all_);
      for (const Listed& entry : all_) Print(entry);
    }
    if (writer_) writer_->Finish();
    if (listed_ == 0 && tool_.exit_status != kExitFailure) tool_.No();
  }

 private:
  // Names only, in the enumeration's order, through the service's own
  // filter: printed straight from the list into the output buffer.
  bool IsPlain() const {
    return !o_.ignore_case && !o_.latest && !o_.older && !o_.long_form && o_.sort.empty() &&
           !o_.recursive && tool_.style() == Style::kAligned;
  }

  void ListPlainly() {
    XEBListValXEBUnicodeString filter, names;
    for (const XEBUnicodeString& e : filter_) filter.Append(e);
    const HRESULT hr = HalvexFileServices::GetFileNames(Text(dir_), filter, names);
    if (FAILED(hr)) {
      tool_.Fail("ls", "cannot list " + Quote(dir_) + ": " + Explain(dir_, hr));
      return;
    }
    const char end = o_.null ? '\0' : '\n';
    Output& out = Out();
    for (int i = 1; i <= names.Size(); ++i) {
      out.buffer() += prefix_;
      AppendNarrow(out.buffer(), names[i]);
      out.buffer() += end;
      ++listed_;
      out.MaybeFlush();
    }
  }

  void Walk() {
    need_status_ = o_.long_form || o_.sort == "size" || o_.sort == "time";
    need_text_ = !filter_.empty() || o_.sort == "version";
    const int flags =
        (o_.recursive ? XEB_WALK_RECURSIVE : 0) | (need_status_ ? XEB_WALK_STATUS : 0);
    unlisted_ = 0;
    const HRESULT hr = XEBWalkDirectoryTree(Text(dir_), flags, *this);
    FlushBatch();
    // A failure with no folder below told is the top's own.
    if (FAILED(hr) && unlisted_ == 0) {
      tool_.Fail("ls", "cannot list " + Quote(dir_) + ": " + Explain(dir_, hr));
      return;
    }
    StartRows();
  }

  // Rows begin once a folder could be listed: a failure prints none.
  void StartRows() {
    if (writer_ || (!o_.long_form && tool_.style() == Style::kAligned)) return;
    writer_.emplace(tool_, o_.long_form
                               ? std::vector<std::string>{"type", "size", "modified", "name"}
                               : std::vector<std::string>{"name"});
    if (o_.long_form) writer_->AlignRight(1);  // sizes, as ls -l
  }

  bool Entry(const XEBTreeEntry& found) override {
    if (progress_) progress_->Count(++seen_);
    StartRows();
    const std::string_view name(found.path + found.name_offset, found.length - found.name_offset);
    XEBUnicodeString text;
    if (need_text_) {
      text = Text(std::string(name));
      if (!Passes(text)) return true;
    }
    if (o_.latest || o_.older) {
      // A folder's entries come together: its batch ends where the next begins.
      const std::string_view folder(found.path, found.name_offset);
      if (folder != batch_folder_) {
        FlushBatch();
        batch_folder_.assign(folder);
      }
      // Kept as its name's bytes alone (its path is the batch's folder and
      // the name, its status only where it is shown), so that a folder of a
      // million versions costs little more than its listing.
      if (IsRegularFile(found)) {
        if (!batch_.names.Add(name)) {
          tool_.Fail("ls", "cannot list " + Quote(dir_) + ": " + Reason(E_OUTOFMEMORY));
          ClearBatch();
          return false;
        }
        batch_.types.push_back(static_cast<std::uint8_t>(found.type));
        if (need_status_) batch_.status.push_back({found.has_status, found.status});
      }
      return true;
    }
    Listed entry;
    entry.name = std::move(text);
    entry.path = prefix_;
    entry.path.append(found.path, found.length);
    entry.type = found.type;
    entry.have_status = found.has_status;
    if (found.has_status) entry.status = found.status;
    Keep(std::move(entry));
    return true;
  }

  void Unlisted(const char* path, HRESULT hr) override {
    ++unlisted_;
    const std::string shown = Joined(dir_, path);
    tool_.Fail("ls", "cannot list " + Quote(shown) + ": " + Reason(hr));
  }

  // A regular file, or a link that leads to one: what versions are made of.
  bool IsRegularFile(const XEBTreeEntry& found) const {
    if (found.type == XEB_ENTRY_FILE) return true;
    if (found.type != XEB_ENTRY_LINK) return false;
    XEBUnicodeString full = Text(Joined(dir_, std::string_view(found.path, found.length)));
    XEBStat64 target{};
    return SUCCEEDED(XEBFileStat64(&full, &target, 1)) && S_ISREG(target.st_mode);
  }

  // Of the batch, what --latest or --older keeps, by index into it.
  void FlushBatch() {
    const std::size_t count = batch_.names.size();
    if (count == 0) return;
    batch_.names.MarkLatest(batch_.latest);
    // Bare paths go straight from the batch to the output; the rest are
    // made entries.
    const bool bare = o_.sort.empty() && !o_.long_form && !writer_;
    const char end = o_.null ? '\0' : '\n';
    for (std::size_t i = 0; i < count; ++i) {
      if ((batch_.latest[i] != 0) != o_.latest) continue;
      if (bare) {
        std::string& out = Out().buffer();
        out += prefix_;
        out += batch_folder_;
        out += batch_.names[i];
        out += end;
        ++listed_;
        Out().MaybeFlush();
        continue;
      }
      Listed entry;
      entry.path = prefix_;
      entry.path += batch_folder_;
      entry.path += batch_.names[i];
      entry.type = batch_.types[i];
      if (need_status_) {
        entry.have_status = batch_.status[i].first;
        entry.status = batch_.status[i].second;
      }
      Keep(std::move(entry));
    }
    ClearBatch();
  }

  void ClearBatch() {
    batch_.names.Clear();
    batch_.types.clear();
    batch_.status.clear();
  }

  void Keep(Listed entry) {
    if (o_.sort.empty()) {
      Print(entry);
    } else {
      all_.push_back(std::move(entry));
    }
  }

  bool Passes(const XEBUnicodeString& name) const {
    if (filter_.empty()) return true;
    XEBUnicodeString copy = name;
    XEBUnicodeString extension = HalvexFileServices::GetFileExtension(copy, 0);
    if (o_.ignore_case) extension.ToLower();
    return std::any_of(filter_.begin(), filter_.end(),
                       [&](const XEBUnicodeString& e) { return e == extension; });
  }

  void Sort(std::vector<Listed>& entries) const {
    const auto by_name = [](const Listed& a, const Listed& b) {
      return NaturalCompare(Text(a.path).Utf16(), Text(b.path).Utf16()) < 0;
    };
    if (o_.sort == "name") {
      std::stable_sort(entries.begin(), entries.end(), by_name);
    } else if (o_.sort == "version") {
      std::stable_sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) {
        const VersionedName va = SplitVersion(Text(a.path)), vb = SplitVersion(Text(b.path));
        const int base = NaturalCompare(va.base, vb.base);
        if (base != 0) return base < 0;
        return CompareVersions(va.version, vb.version) < 0;
      });
    } else if (o_.sort == "size") {  // largest first, as ls -S
      std::stable_sort(entries.begin(), entries.end(), [&](const Listed& a, const Listed& b) {
        if (a.status.st_size != b.status.st_size) return a.status.st_size > b.status.st_size;
        return by_name(a, b);
      });
    } else if (o_.sort == "time") {  // newest first, as ls -t, to the nanosecond
      std::stable_sort(entries.begin(), entries.end(), [&](const Listed& a, const Listed& b) {
        const std::int64_t ta = ModifiedNanoseconds(a.status), tb = ModifiedNanoseconds(b.status);
        if (ta != tb) return ta > tb;
        return by_name(a, b);
      });
    }
  }

  void Print(const Listed& entry) {
    ++listed_;
    if (o_.null) {
      std::string& out = Out().buffer();
      if (o_.long_form) out += LongFields(entry);
      out += entry.path;
      out += '\0';
      Out().MaybeFlush();
      return;
    }
    if (!o_.long_form) {
      if (writer_) {
        writer_->Row({entry.path});
      } else {  // bare names, as ls prints them
        Out().Append(entry.path);
        Out().Append("\n");
        Out().MaybeFlush();
      }
      return;
    }
    writer_->Row({KindOf(entry),
                  entry.have_status ? Cell::Number(static_cast<long long>(entry.status.st_size))
                                    : Cell::None(),
                  entry.have_status ? TimeText(static_cast<std::int64_t>(entry.status.st_mtime))
                                    : Cell::None(),
                  entry.path});
  }

  // The text of a modification time. A long listing asks for the same
  // second over and over (files made together): the last answer is kept.
  const std::string& TimeText(std::int64_t seconds) {
    if (time_text_.empty() || seconds != time_seconds_) {
      time_text_ = IsoTime(seconds);
      time_seconds_ = seconds;
    }
    return time_text_;
  }

  // The fields in front of the name of a NUL-ended long record, tab-ended.
  std::string LongFields(const Listed& entry) {
    if (!entry.have_status) return std::string(KindOf(entry)) + "\t-\t-\t";
    return std::string(KindOf(entry)) + "\t" + std::to_string(entry.status.st_size) + "\t" +
           TimeText(static_cast<std::int64_t>(entry.status.st_mtime)) + "\t";
  }

  const ListOptions& o_;
  Tool& tool_;
  std::string dir_;     // the folder being listed
  std::string prefix_;  // put in front of each path: the folder, when there are several
  std::optional<Progress> progress_;
  std::vector<XEBUnicodeString> filter_;
  std::optional<RowWriter> writer_;
  std::vector<Listed> all_;
  // One folder's versions, for --latest and --older: their names, kinds
  // and, when they are shown, their status; which are the latest.
  struct Batch {
    FolderNames names;
    std::vector<std::uint8_t> types;
    std::vector<std::pair<bool, XEBStat64>> status;
    std::vector<std::uint8_t> latest;
  } batch_;
  bool need_status_ = false;
  bool need_text_ = false;  // the entry's name as a text: for --ext or --sort version
  std::string batch_folder_;
  std::int64_t time_seconds_ = 0;
  std::string time_text_;
  std::uint64_t seen_ = 0;
  std::uint64_t listed_ = 0;
  std::size_t unlisted_ = 0;
};

}  // namespace

namespace {

struct PruneOptions {
  std::string dir;
  int keep = 0;
  bool yes = false;
  bool dlname = false;
};

// The regular files of one folder, read beneath it by the walk.
struct RegularFiles : XEBTreeVisitor {
  std::vector<XEBUnicodeString> names;
  bool Entry(const XEBTreeEntry& entry) override {
    if (entry.type == XEB_ENTRY_FILE) names.push_back(Text(std::string(entry.path, entry.length)));
    return true;
  }
  void Unlisted(const char*, HRESULT) override {}
};

void Prune(PruneOptions o, Tool& tool) {
  if (o.keep < 1) return tool.Fail("prune", "--keep must be 1 or more");
  if (!RealPathOf(tool, "prune", o.dir, o.dlname, o.dir)) return;
  RegularFiles files;
  const HRESULT listed = XEBWalkDirectoryTree(Text(o.dir), 0, files);
  if (FAILED(listed)) {
    return tool.Fail("prune", "cannot list " + Quote(o.dir) + ": " + Explain(o.dir, listed));
  }
  const std::vector<std::uint32_t> ranks = VersionRanks(
      files.names.size(), [&](std::size_t i) -> const XEBUnicodeString& { return files.names[i]; });
  // Each name to remove, split once rather than at every comparison.
  struct Doomed {
    VersionedName split;
    std::size_t index;
  };
  std::vector<Doomed> doomed;
  for (std::size_t i = 0; i < files.names.size(); ++i) {
    // Only a versioned name (digits behind its extension) is ever removed:
    // bracket.prt, as version 0, is counted but kept.
    const bool versioned = VersionedBaseSize(files.names[i]) <
                           static_cast<std::size_t>(files.names[i].GetLengthInChar());
    if (versioned && ranks[i] >= static_cast<std::size_t>(o.keep)) {
      doomed.push_back({SplitVersion(files.names[i]), i});
    }
  }
  // In the order a person reads the folder: by part, then version.
  std::sort(doomed.begin(), doomed.end(), [&](const Doomed& a, const Doomed& b) {
    const int base = NaturalCompare(a.split.base, b.split.base);
    if (base != 0) return base < 0;
    const int version = CompareVersions(a.split.version, b.split.version);
    return version != 0 ? version < 0 : files.names[a.index].Utf16() < files.names[b.index].Utf16();
  });
  const XEBUnicodeString folder = Text(o.dir);
  std::size_t removed = 0;
  for (const Doomed& d : doomed) {
    const std::size_t i = d.index;
    const std::string shown = Joined(o.dir, Narrow(files.names[i]));
    if (o.yes) {
      const HRESULT hr = XEBRemoveFileBeneath(folder, files.names[i]);
      if (FAILED(hr)) {
        tool.Fail("prune", "cannot remove " + Quote(shown), hr);
        continue;
      }
    }
    ++removed;
    Out().Append(shown + "\n");
  }
  Out().Flush();
  if (doomed.empty()) {
    tool.No();
  } else if (!o.yes) {
    std::cerr << "halvexfs: prune: dry run: nothing was removed; give --yes to remove these "
              << removed << " files\n";
  }
}

void AddPrune(CLI::App& app, Tool& tool) {
  auto o = std::make_shared<PruneOptions>();
  CLI::App* prune = app.add_subcommand(
      "prune",
      "Remove all but the N highest versions of each part in DIR (bracket.prt.1 ... "
      "bracket.prt.9), printing each file it removes; without --yes only print what it would "
      "remove (a dry run). Only regular files with a version suffix are removed, never a link, "
      "a folder or a name without a version; equal versions (a.prt.03, a.prt.3) count as one "
      "(exit 1: nothing to remove)");
  prune->add_option("DIR", o->dir, "the folder")->required();
  prune->add_option("--keep", o->keep, "how many of the highest versions of each part to keep")
      ->required();
  prune->add_flag("--yes", o->yes, "remove them; without it nothing is removed");
  prune->add_flag("--dlname", o->dlname, "DIR is a DLName path (PARTS/sub)");
  prune->callback([&tool, o] { Prune(*o, tool); });
}

}  // namespace

void AddListCommands(CLI::App& app, Tool& tool) {
  AddPrune(app, tool);
  auto o = std::make_shared<ListOptions>();
  ListOptions& options = *o;
  CLI::App* ls = app.add_subcommand(
      "ls",
      "List the entries of each DIR (default: the current folder), without . and .. (exit 1: "
      "nothing listed). Plain names come in the order the folder gives them; with several DIRs "
      "each path begins with its DIR. -l adds type, size in bytes and modification time (ISO "
      "8601, local time with its offset); -R lists sub-folders too, paths relative to DIR, "
      "never entering a link; a folder that cannot be listed is an error (exit 2)");
  ls->add_option("DIR", options.dirs, "the folders to list");
  ls->add_option("--ext", options.extensions,
                 "only names with one of these extensions (prt,txt; a leading dot and spaces "
                 "around each are dropped); a version suffix (model.prt.3) is looked through; "
                 "case counts unless --ignore-case")
      ->allow_extra_args(false)
      ->delimiter(',');
  ls->add_flag("--ignore-case", options.ignore_case, "--ext ignores case (TXT is txt)");
  ls->add_flag("--latest", options.latest,
               "only the highest version of each part among its regular files (and links to "
               "them): bracket.prt.3 over bracket.prt.2, bracket.prt counting as version 0; "
               "equal versions (a.prt.03, a.prt.3) are all shown");
  ls->add_flag("--older", options.older,
               "only the versions that --latest hides: every regular file of a part below its "
               "highest version");
  ls->add_flag("-l", options.long_form, "long form: type, size, modified, name");
  ls->add_option("--sort", options.sort,
                 "name (natural: part2 before part10), version (by part, then version), size "
                 "(largest first) or time (newest first); default: the folder's order")
      ->check(CLI::IsMember({"name", "version", "size", "time"}));
  ls->add_flag("-R,--recursive", options.recursive, "list sub-folders too");
  ls->add_flag("--dlname", options.dlname,
               "each DIR is a DLName path (PARTS/sub); XEBDLN://PARTS/sub is one without it");
  ls->add_flag("-0,--null", options.null,
               "end each record with a NUL instead of a newline, for names that hold newlines "
               "(with -l the fields are tab-separated, the name last)");
  ls->callback([&tool, o] {
    for (std::string& e : o->extensions) e = ExtensionAsGiven(e);
    Lister lister(*o, tool);
    lister.Run();
  });
}

}  // namespace halvexfs
