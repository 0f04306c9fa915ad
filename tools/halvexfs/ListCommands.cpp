// halvexfs ls: the entries of a folder, through the listing service, with
// what a user of ls and find expects on top: long form, natural and other
// orders, the latest version of each part, recursion, NUL-ended records.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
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
  std::string dir;
  std::vector<std::string> extensions;
  bool ignore_case = false;
  bool latest = false;
  bool long_form = false;
  std::string sort;
  bool recursive = false;
  bool null = false;
};

// One listed entry: its path relative to DIR (narrow) and what -l and the
// orders need of its status.
struct Entry {
  std::string path;
  XEBUnicodeString name;
  bool have_status = false;
  XEBStat64 status{};
};

const char* KindOf(const Entry& entry) {
  if (!entry.have_status) return "-";
  const auto mode = entry.status.st_mode;
  if (S_ISREG(mode)) return "file";
  if (S_ISDIR(mode)) return "folder";
#if !defined(_WIN32)
  if (S_ISLNK(mode)) return "link";
  if (S_ISFIFO(mode)) return "fifo";
  if (S_ISSOCK(mode)) return "socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
#endif
  return "other";
}

class Lister {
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
    if (IsPlain()) return ListPlainly();
    progress_.emplace("listing " + Quote(o_.dir), true);
    // Folders still to list, deepest last: no recursion on the tree's depth.
    std::vector<std::pair<XEBUnicodeString, std::string>> pending;
    pending.emplace_back(Text(o_.dir), std::string());
    bool first = true;
    while (!pending.empty()) {
      auto [folder, relative] = std::move(pending.back());
      pending.pop_back();
      std::vector<std::pair<XEBUnicodeString, std::string>> below;
      ListFolder(folder, relative, first, below);
      first = false;
      // The first sub-folder is listed next, as the enumeration gave them.
      for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(std::move(*it));
    }
    if (!o_.sort.empty()) {
      Sort(all_);
      for (const Entry& entry : all_) Print(entry);
    }
    if (writer_) writer_->Finish();
    if (listed_ == 0 && tool_.exit_status != kExitFailure) tool_.No();
  }

 private:
  // Names only, in the enumeration's order, through the service's own
  // filter: printed straight from the list into the output buffer.
  bool IsPlain() const {
    return !o_.ignore_case && !o_.latest && !o_.long_form && o_.sort.empty() && !o_.recursive &&
           tool_.style() == Style::kAligned;
  }

  void ListPlainly() {
    XEBListValXEBUnicodeString filter, names;
    for (const XEBUnicodeString& e : filter_) filter.Append(e);
    const HRESULT hr = HalvexFileServices::GetFileNames(Text(o_.dir), filter, names);
    if (FAILED(hr)) {
      tool_.Fail("ls", "cannot list " + Quote(o_.dir) + ": " + Explain(o_.dir, hr));
      return;
    }
    if (hr == S_FALSE) tool_.No();
    const char end = o_.null ? '\0' : '\n';
    Output& out = Out();
    for (int i = 1; i <= names.Size(); ++i) {
      AppendNarrow(out.buffer(), names[i]);
      out.buffer() += end;
      out.MaybeFlush();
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

  void ListFolder(const XEBUnicodeString& folder, const std::string& relative, bool top,
                  std::vector<std::pair<XEBUnicodeString, std::string>>& below) {
    XEBListValXEBUnicodeString none, names;
    const HRESULT hr = HalvexFileServices::GetFileNames(folder, none, names);
    if (FAILED(hr)) {
      const std::string shown = top ? o_.dir : relative;
      tool_.Fail("ls", "cannot list " + Quote(shown) + ": " + Explain(Narrow(folder), hr));
      return;
    }
    // Rows begin once the first folder could be listed: a failure prints none.
    if (!writer_ && (o_.long_form || tool_.style() != Style::kAligned)) {
      writer_.emplace(tool_, o_.long_form
                                 ? std::vector<std::string>{"type", "size", "modified", "name"}
                                 : std::vector<std::string>{"name"});
    }
    const bool need_status = o_.recursive || o_.long_form || o_.sort == "size" || o_.sort == "time";
    std::vector<Entry> kept;
    for (int i = 1; i <= names.Size(); ++i) {
      XEBUnicodeString& name = names[i];
      const bool passes = Passes(name);
      if (!passes && !o_.recursive) continue;
      Entry entry;
      entry.path = relative;
      AppendNarrow(entry.path, name);
      if (need_status) {
        // The entry itself, not what a link leads to: links are never entered.
        XEBUnicodeString full = folder;
        XEBMakePath(&full, &name);
        entry.have_status = SUCCEEDED(XEBFileStat64(&full, &entry.status, 0));
        if (o_.recursive && entry.have_status && S_ISDIR(entry.status.st_mode)) {
          below.emplace_back(std::move(full), entry.path + NativeSeparator());
        }
      }
      progress_->Count(++seen_);
      if (!passes) continue;
      entry.name = std::move(name);
      kept.push_back(std::move(entry));
    }
    if (o_.latest) {
      std::vector<XEBUnicodeString> versioned;
      versioned.reserve(kept.size());
      for (const Entry& entry : kept) versioned.push_back(entry.name);
      std::vector<Entry> latest;
      for (const std::size_t i : LatestVersions(versioned)) latest.push_back(std::move(kept[i]));
      kept.swap(latest);
    }
    if (o_.sort.empty()) {
      for (const Entry& entry : kept) Print(entry);
    } else {
      for (Entry& entry : kept) all_.push_back(std::move(entry));
    }
  }

  static const char* NativeSeparator() {
#if defined(_WIN32)
    return "\\";
#else
    return "/";
#endif
  }

  void Sort(std::vector<Entry>& entries) const {
    const auto by_name = [](const Entry& a, const Entry& b) {
      return NaturalCompare(Text(a.path).Utf16(), Text(b.path).Utf16()) < 0;
    };
    if (o_.sort == "name") {
      std::stable_sort(entries.begin(), entries.end(), by_name);
    } else if (o_.sort == "version") {
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const VersionedName va = SplitVersion(Text(a.path)), vb = SplitVersion(Text(b.path));
        const int base = NaturalCompare(va.base, vb.base);
        if (base != 0) return base < 0;
        return CompareVersions(va.version, vb.version) < 0;
      });
    } else if (o_.sort == "size") {  // largest first, as ls -S
      std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.status.st_size != b.status.st_size) return a.status.st_size > b.status.st_size;
        return by_name(a, b);
      });
    } else if (o_.sort == "time") {  // newest first, as ls -t
      std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.status.st_mtime != b.status.st_mtime) return a.status.st_mtime > b.status.st_mtime;
        return by_name(a, b);
      });
    }
  }

  void Print(const Entry& entry) {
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
                  entry.have_status ? IsoTime(static_cast<std::int64_t>(entry.status.st_mtime))
                                    : Cell::None(),
                  entry.path});
  }

  // The fields in front of the name of a NUL-ended long record, tab-ended.
  static std::string LongFields(const Entry& entry) {
    if (!entry.have_status) return "-\t-\t-\t";
    return std::string(KindOf(entry)) + "\t" + std::to_string(entry.status.st_size) + "\t" +
           IsoTime(static_cast<std::int64_t>(entry.status.st_mtime)) + "\t";
  }

  const ListOptions& o_;
  Tool& tool_;
  std::optional<Progress> progress_;
  std::vector<XEBUnicodeString> filter_;
  std::optional<RowWriter> writer_;
  std::vector<Entry> all_;
  std::uint64_t seen_ = 0;
  std::uint64_t listed_ = 0;
};

}  // namespace

void AddListCommands(CLI::App& app, Tool& tool) {
  auto o = std::make_shared<ListOptions>();
  ListOptions& options = *o;
  CLI::App* ls = app.add_subcommand(
      "ls",
      "List the entries of DIR, without . and .. (exit 1: nothing listed). Plain names come in "
      "the order the folder gives them; -l adds type, size in bytes and modification time "
      "(ISO 8601, local time with its offset); -R lists sub-folders too, paths relative to "
      "DIR, never entering a link");
  ls->add_option("DIR", options.dir, "the folder to list")->required();
  ls->add_option("--ext", options.extensions,
                 "only names with one of these extensions, without the dot (prt,txt); a version "
                 "suffix (model.prt.3) is looked through; case counts unless --ignore-case")
      ->delimiter(',');
  ls->add_flag("--ignore-case", options.ignore_case, "--ext ignores case (TXT is txt)");
  ls->add_flag("--latest", options.latest,
               "only the highest version of each part: bracket.prt.3 over bracket.prt.2, "
               "bracket.prt counting as version 0");
  ls->add_flag("-l", options.long_form, "long form: type, size, modified, name");
  ls->add_option("--sort", options.sort,
                 "name (natural: part2 before part10), version (by part, then version), size "
                 "(largest first) or time (newest first); default: the folder's order")
      ->check(CLI::IsMember({"name", "version", "size", "time"}));
  ls->add_flag("-R,--recursive", options.recursive, "list sub-folders too");
  ls->add_flag("-0,--null", options.null,
               "end each record with a NUL instead of a newline, for names that hold newlines "
               "(with -l the fields are tab-separated, the name last)");
  ls->callback([&tool, o] {
    Lister lister(*o, tool);
    lister.Run();
  });
}

}  // namespace halvexfs
