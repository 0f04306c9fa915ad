// Directory listing and file status against what a caller would use instead.
//
// Listing, in this process ("list/..." and, with the filter prt, "listprt/..."):
//   getdents64          a raw getdents64 loop that only counts (the kernel's floor)
//   readdir-u16string   readdir into std::vector<std::u16string>
//   directory_iterator  std::filesystem::directory_iterator into u16string names
//                       (filtered with a version-aware path::extension())
//   GetFileNames        the service, into a new list each time
//   GetFileNames-same-list  the service, into the list it filled before
//   arena-of-names      getdents64 into one growing buffer of the names' bytes
//                       and an offset per name (what a caller that only keeps
//                       the names needs: the memory floor of a listing)
// Each contender is first run once and checked to return exactly the names the
// folder holds (or those the filter keeps), with its heap allocations per
// listed name counted (allocs_per_name); only then is it timed.
//
// Listing, as a whole fresh process ("process/..."): this program again in a
// child mode for getdents64, readdir-u16string, GetFileNames and
// arena-of-names; Python's
// os.listdir and os.scandir (of /usr/bin/python3, or $HFS_BENCH_PYTHON);
// halvexfs ls and ls -f, writing to /dev/null; and, as the floors, an empty
// process (true) and Python starting up only.
// Each is checked once through a pipe (the names it lists or prints), then
// timed by wall clock from spawn to exit; maxrss_KiB is the child's peak
// resident size.
//
// Status: raw stat, raw statx with the platform's mask and with the file type
// alone, IsFileAlreadyExist on the same path objects and on fresh ones
// (allocations per query counted), over 100,000 files on ext4, each with the
// thread's user and system time per query; the ratios to raw stat are printed
// after the table.
//
// Folders of 10,000, 100,000 and 1,000,000 empty files (tests/support/
// ListingNames.h) are made on two file systems: ext4 under $HFS_BENCH_DIR
// (default: files-bench-data beside the build's bin/) and tmpfs under
// $HFS_BENCH_TMPFS_DIR (default: /dev/shm/hfs-files-bench). The file system
// each lies on is read back with statfs and named in the benchmark. They are
// removed at the end unless HFS_BENCH_KEEP is set. HFS_BENCH_LARGE=1 adds a
// folder of 4,000,000 (about 4 GB of memory on tmpfs while it exists: check
// free and df first); HFS_BENCH_MAX_ENTRIES leaves out the larger folders.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "HalvexFileServices.h"
#include "ProcessRun.h"
#include "RatioReporter.h"
#include "support/AllocationCount.h"
#include "support/ListingNames.h"

extern char** environ;

namespace {

using Names = std::vector<std::string>;

// The folder sizes listed: 4,000,000 too with HFS_BENCH_LARGE=1.
std::vector<long> Sizes() {
  std::vector<long> sizes = {10000, 100000, 1000000};
  if (const char* large = std::getenv("HFS_BENCH_LARGE"); large != nullptr && *large == '1') {
    sizes.push_back(4000000);
  }
  return sizes;
}
constexpr long kStatPaths = 100000;

std::filesystem::path ExeDir() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

struct Site {
  std::string root;
  std::string label;  // the file system the root lies on
};

std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::string FileSystemOf(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    default:
      return "fs" + std::to_string(static_cast<unsigned long>(info.f_type));
  }
}

std::vector<Site>& Sites() {
  static std::vector<Site> sites = [] {
    std::vector<Site> made;
    for (const std::string& root :
         {Env("HFS_BENCH_DIR", (ExeDir().parent_path() / "files-bench-data").string()),
          Env("HFS_BENCH_TMPFS_DIR", "/dev/shm/hfs-files-bench")}) {
      std::filesystem::create_directories(root);
      made.push_back({root, FileSystemOf(root)});
    }
    return made;
  }();
  return sites;
}

long MaxEntries() { return std::atol(Env("HFS_BENCH_MAX_ENTRIES", "4000000").c_str()); }

// The folder of count entries under root, made on first need and marked complete.
std::string Folder(const std::string& root, long count) {
  const std::string folder = root + "/n" + std::to_string(count);
  const std::string done = folder + ".complete";
  if (access(done.c_str(), F_OK) == 0 && access(folder.c_str(), F_OK) == 0) return folder;
  std::filesystem::create_directories(folder);
  for (long i = 0; i < count; ++i) {
    const std::string path = folder + "/" + hfs_test::ListingEntryName(i);
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  const int fd = open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  return folder;
}

bool IsPrt(long i) { return i % 2 == 0 && (i / 2) % 3 == 0; }

// The names a listing of count entries must give, sorted.
Names Expected(long count, bool prt_only) {
  Names names;
  for (long i = 0; i < count; ++i) {
    if (!prt_only || IsPrt(i)) names.push_back(hfs_test::ListingEntryName(i));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsDotOrDotDot(const char* n) {
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

// ---------------------------------------------------------------------------
// The contenders

template <class Visit>
long Getdents(const std::string& folder, Visit visit) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  alignas(dirent64) static char buffer[64 * 1024];
  long count = 0;
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (!IsDotOrDotDot(entry->d_name)) {
        ++count;
        visit(entry->d_name);
      }
    }
  }
  close(fd);
  return count;
}

long CountWithGetdents(const std::string& folder) {
  return Getdents(folder, [](const char*) {});
}

// The names of a folder as their bytes, one after the other, and where each
// ends: the least a listing that keeps its names can hold.
struct Arena {
  std::vector<char> bytes;
  std::vector<std::uint32_t> ends;
  std::size_t size() const { return ends.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return {bytes.data() + begin, ends[i] - begin};
  }
};

Arena ReadIntoArena(const std::string& folder) {
  Arena arena;
  Getdents(folder, [&arena](const char* n) {
    arena.bytes.insert(arena.bytes.end(), n, n + std::strlen(n));
    arena.ends.push_back(static_cast<std::uint32_t>(arena.bytes.size()));
  });
  return arena;
}

// UTF-8 to UTF-16, as a caller without the platform's text type would write it.
std::u16string Widen(const char* s) {
  std::u16string out;
  out.reserve(std::strlen(s));
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p != 0) {
    if (*p < 0x80) {
      out.push_back(static_cast<char16_t>(*p++));
    } else if ((*p & 0xE0) == 0xC0 && p[1] != 0) {
      out.push_back(static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
      p += 2;
    } else if ((*p & 0xF0) == 0xE0 && p[1] != 0 && p[2] != 0) {
      out.push_back(
          static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
      p += 3;
    } else {
      out.push_back(static_cast<char16_t>(0xDC00 + *p++));
    }
  }
  return out;
}

std::vector<std::u16string> ReadWithReaddir(const std::string& folder) {
  std::vector<std::u16string> names;
  DIR* dir = opendir(folder.c_str());
  while (const dirent* entry = readdir(dir)) {
    if (!IsDotOrDotDot(entry->d_name)) names.push_back(Widen(entry->d_name));
  }
  closedir(dir);
  return names;
}

// The extension as a caller of std::filesystem would find it, looking
// through a numeric version suffix (model.prt.3 gives .prt).
std::filesystem::path VersionAwareExtension(const std::filesystem::path& name) {
  std::filesystem::path extension = name.extension();
  const std::string text = extension.string();
  if (text.size() > 1 && text.find_first_not_of("0123456789*", 1) == std::string::npos) {
    return name.stem().extension();
  }
  return extension;
}

std::vector<std::u16string> ReadWithIterator(const std::string& folder, bool prt_only) {
  static const std::filesystem::path prt(".prt");
  std::vector<std::u16string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path name = entry.path().filename();
    if (prt_only && VersionAwareExtension(name) != prt) continue;
    names.push_back(name.u16string());
  }
  return names;
}

void ListWithService(const std::string& folder, bool prt_only, XEBListValXEBUnicodeString& names) {
  XEBListValXEBUnicodeString filter;
  if (prt_only) filter.Append(XEBUnicodeString("prt"));
  HalvexFileServices::GetFileNames(XEBUnicodeString(folder.c_str()), filter, names);
}

std::string Narrow(const std::u16string& units) {
  return XEBUnicodeString::FromUtf16(units).ConvertToChar();
}

// One contender's names, as sorted narrow text, from one listing.
Names NamesOf(const std::string& contender, const std::string& folder, bool prt_only) {
  Names names;
  if (contender == "getdents64") {
    Getdents(folder, [&names](const char* n) { names.emplace_back(n); });
  } else if (contender == "readdir-u16string") {
    for (const std::u16string& n : ReadWithReaddir(folder)) names.push_back(Narrow(n));
  } else if (contender == "directory_iterator") {
    for (const std::u16string& n : ReadWithIterator(folder, prt_only)) names.push_back(Narrow(n));
  } else if (contender == "arena-of-names") {
    const Arena arena = ReadIntoArena(folder);
    for (std::size_t i = 0; i < arena.size(); ++i) names.emplace_back(arena[i]);
  } else if (contender == "GetFileNames" || contender == "GetFileNames-same-list") {
    XEBListValXEBUnicodeString listed;
    ListWithService(folder, prt_only, listed);
    for (const XEBUnicodeString& n : listed) names.emplace_back(n.ConvertToChar());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One listing by contender, keeping what it made alive until it returns;
// the number of names listed.
long ListOnce(const std::string& contender, const std::string& folder, bool prt_only) {
  if (contender == "getdents64") return CountWithGetdents(folder);
  if (contender == "readdir-u16string") {
    const auto names = ReadWithReaddir(folder);
    benchmark::DoNotOptimize(names.data());
    return static_cast<long>(names.size());
  }
  if (contender == "directory_iterator") {
    const auto names = ReadWithIterator(folder, prt_only);
    benchmark::DoNotOptimize(names.data());
    return static_cast<long>(names.size());
  }
  if (contender == "arena-of-names") {
    const Arena arena = ReadIntoArena(folder);
    benchmark::DoNotOptimize(arena.bytes.data());
    return static_cast<long>(arena.size());
  }
  if (contender == "GetFileNames-same-list") {
    // A caller that lists the folder again into the list it keeps (a view
    // refreshed): the service empties it and fills the storage it had.
    static std::map<std::string, XEBListValXEBUnicodeString> kept;
    XEBListValXEBUnicodeString& names = kept[folder + (prt_only ? "|prt" : "")];
    ListWithService(folder, prt_only, names);
    return names.Size();
  }
  XEBListValXEBUnicodeString names;
  ListWithService(folder, prt_only, names);
  return names.Size();
}

// ---------------------------------------------------------------------------
// In-process listing

struct Checked {
  bool same = false;
  double allocs_per_name = 0;
  double storage_per_name = 0;  // bytes of the storage that holds the names, 0: not known
};

// The bytes one listing's result holds per name, for the two that keep them
// in storage of their own (the list's texts are 64 bytes each, plus a heap
// block for a name beyond 24 UTF-16 units, which these names never reach).
double StoragePerName(const std::string& contender, const std::string& folder, bool prt_only) {
  if (contender == "arena-of-names" && !prt_only) {
    const Arena arena = ReadIntoArena(folder);
    return static_cast<double>(arena.bytes.capacity() +
                               arena.ends.capacity() * sizeof(std::uint32_t)) /
           static_cast<double>(arena.size());
  }
  if (contender == "GetFileNames") {
    XEBListValXEBUnicodeString names;
    ListWithService(folder, prt_only, names);
    return static_cast<double>(static_cast<std::size_t>(names.Capacity()) *
                               sizeof(XEBUnicodeString)) /
           static_cast<double>(names.Size());
  }
  return 0;
}

// The check of one contender on one folder, made once.
const Checked& Check(const std::string& contender, const std::string& folder, long count,
                     bool prt_only) {
  static std::map<std::string, Checked> done;
  const std::string key = contender + "|" + folder + "|" + (prt_only ? "prt" : "");
  auto found = done.find(key);
  if (found != done.end()) return found->second;
  Checked checked;
  checked.same = NamesOf(contender, folder, prt_only) == Expected(count, prt_only);
  long listed = 0;
  int allocations = 0;
  {
    const hfs_test::AllocationCount allocation_count;
    listed = ListOnce(contender, folder, prt_only);
    allocations = allocation_count.value();
  }
  checked.allocs_per_name =
      listed > 0 ? static_cast<double>(allocations) / static_cast<double>(listed) : 0;
  checked.storage_per_name = StoragePerName(contender, folder, prt_only);
  return done.emplace(key, checked).first->second;
}

void BM_List(benchmark::State& state, std::string contender, std::string folder, long count,
             bool prt_only) {
  const Checked& checked = Check(contender, folder, count, prt_only);
  if (!checked.same) {
    state.SkipWithError("the contender's names differ from the folder's");
    return;
  }
  long listed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(listed = ListOnce(contender, folder, prt_only));
  state.counters["entries"] = static_cast<double>(count);
  state.counters["listed"] = static_cast<double>(listed);
  state.counters["allocs_per_name"] = checked.allocs_per_name;
  if (checked.storage_per_name > 0) state.counters["storage_per_name"] = checked.storage_per_name;
  state.SetItemsProcessed(state.iterations() * count);
}

// ---------------------------------------------------------------------------
// Fresh processes

using hfs_bench::Launcher;
using hfs_bench::Outcome;
using hfs_bench::Run;

// Debian's Python, not a wrapper in front of another one that PATH may name
// first (a version manager's shim adds its own start-up to every run).
std::string Python() {
  return Env("HFS_BENCH_PYTHON",
             access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3");
}

// The command of a process contender; print asks for the names on stdout.
std::vector<std::string> Command(const std::string& contender, const std::string& folder,
                                 bool print) {
  const std::string self = (ExeDir() / "files_bench").string();
  const std::string python = Python();
  if (contender == "os.listdir") {
    return {python, "-c",
            print ? "import os,sys\nfor n in os.listdir(sys.argv[1]): print(n)"
                  : "import os,sys\nnames = os.listdir(sys.argv[1])",
            folder};
  }
  if (contender == "os.scandir") {
    return {python, "-c",
            print ? "import os,sys\nfor e in os.scandir(sys.argv[1]): print(e.name)"
                  : "import os,sys\nnames = [e.name for e in os.scandir(sys.argv[1])]",
            folder};
  }
  if (contender == "halvexfs-ls") return {(ExeDir() / "halvexfs").string(), "ls", folder};
  if (contender == "ls-f") return {"ls", "-f", folder};
  if (contender == "python3-startup") return {python, "-c", "pass"};
  if (contender == "empty-process") return {"true"};
  return {self, "--hfs-list-child", contender, folder, print ? "print" : "quiet"};
}

Names Lines(const std::string& text) {
  Names lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (line != "." && line != "..") lines.push_back(std::move(line));
    begin = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

void BM_Process(benchmark::State& state, std::string contender, std::string folder, long count) {
  static std::map<std::string, bool> checked;
  const std::string key = contender + "|" + folder;
  if (checked.count(key) == 0) {
    // The two that list nothing are the floors of a process and of Python.
    const bool lists = contender != "python3-startup" && contender != "empty-process";
    const Outcome shown = Run(Command(contender, folder, true), true);
    checked[key] = shown.ok && (!lists || Lines(shown.out) == Expected(count, false));
  }
  if (!checked[key]) {
    state.SkipWithError("the process's names differ from the folder's");
    return;
  }
  const std::vector<std::string> command = Command(contender, folder, false);
  long peak = 0;
  for (auto _ : state) {
    const Launcher::Reply run = Launcher::Run(command);
    if (run.ok == 0) {
      state.SkipWithError("the process failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.maxrss_kib);
  }
  state.counters["entries"] = static_cast<double>(count);
  state.counters["maxrss_KiB"] = static_cast<double>(peak);
  state.SetItemsProcessed(state.iterations() * count);
}

int ListChild(const std::string& contender, const std::string& folder, bool print) {
  if (print) {
    for (const std::string& n : NamesOf(contender, folder, false)) std::printf("%s\n", n.c_str());
    return 0;
  }
  return ListOnce(contender, folder, false) > 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Status

std::vector<std::string> StatPaths() {
  const std::string folder = Folder(Sites()[0].root, kStatPaths);
  std::vector<std::string> paths;
  for (long i = 0; i < kStatPaths; ++i)
    paths.push_back(folder + "/" + hfs_test::ListingEntryName(i));
  return paths;
}

// The thread's user and system time over the parts of a benchmark it is
// running for, reported per query as user_ns and system_ns: the system call
// is the same for every contender, so the user time is what tells them apart.
class ThreadTimes {
 public:
  void Start() { Read(user_start_, system_start_); }
  void Stop() {
    double user = 0, system = 0;
    Read(user, system);
    user_ += user - user_start_;
    system_ += system - system_start_;
  }
  void Report(benchmark::State& state) const {
    const auto queries = static_cast<double>(state.iterations() * kStatPaths);
    state.counters["user_ns"] = user_ / queries;
    state.counters["system_ns"] = system_ / queries;
  }

 private:
  static void Read(double& user, double& system) {
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    user = static_cast<double>(usage.ru_utime.tv_sec * 1000000 + usage.ru_utime.tv_usec) * 1e3;
    system = static_cast<double>(usage.ru_stime.tv_sec * 1000000 + usage.ru_stime.tv_usec) * 1e3;
  }
  double user_start_ = 0, system_start_ = 0, user_ = 0, system_ = 0;
};

// A peer: one system call on each narrow path, mode_of(path) giving the mode
// it found (0 when it failed).
template <class ModeOf>
void RawStatus(benchmark::State& state, ModeOf mode_of) {
  const std::vector<std::string> paths = StatPaths();
  ThreadTimes times;
  times.Start();
  for (auto _ : state) {
    long files = 0;
    for (const std::string& p : paths) files += S_ISREG(mode_of(p.c_str())) ? 1 : 0;
    benchmark::DoNotOptimize(files);
  }
  times.Stop();
  times.Report(state);
  state.SetItemsProcessed(state.iterations() * kStatPaths);
}

void BM_RawStat(benchmark::State& state) {
  RawStatus(state, [](const char* path) -> unsigned {
    struct stat record {};
    return stat(path, &record) == 0 ? record.st_mode : 0;
  });
}

// statx with the mask the platform's status query asks for (the status
// record and the birth time), or with mask alone.
void BM_RawStatx(benchmark::State& state, unsigned mask) {
  RawStatus(state, [mask](const char* path) -> unsigned {
    struct statx record;
    return statx(AT_FDCWD, path, 0, mask, &record) == 0 ? record.stx_mode : 0;
  });
}

void BM_IsFileAlreadyExist(benchmark::State& state) {
  std::vector<XEBUnicodeString> paths;
  for (const std::string& p : StatPaths()) paths.emplace_back(p.c_str());
  ThreadTimes times;
  times.Start();
  for (auto _ : state) {
    long files = 0;
    for (XEBUnicodeString& p : paths) files += HalvexFileServices::IsFileAlreadyExist(p);
    benchmark::DoNotOptimize(files);
  }
  times.Stop();
  times.Report(state);
  state.SetItemsProcessed(state.iterations() * kStatPaths);
}

// Fresh path objects, as a caller that builds each path to ask about it has:
// none holds a narrow form made by an earlier query. Built outside the timed
// part; the heap allocations of the queries themselves are counted.
void BM_IsFileAlreadyExistFreshPaths(benchmark::State& state) {
  std::vector<std::u16string> units;
  for (const std::string& p : StatPaths()) {
    units.emplace_back(XEBUnicodeString(p.c_str()).Utf16());
  }
  long allocations = 0;
  ThreadTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<XEBUnicodeString> paths;
    paths.reserve(units.size());
    for (const std::u16string& u : units) paths.push_back(XEBUnicodeString::FromUtf16(u));
    state.ResumeTiming();
    long files = 0;
    {
      const hfs_test::AllocationCount count;
      times.Start();
      for (XEBUnicodeString& p : paths) files += HalvexFileServices::IsFileAlreadyExist(p);
      times.Stop();
      allocations += count.value();
    }
    benchmark::DoNotOptimize(files);
    state.PauseTiming();
    paths.clear();
    state.ResumeTiming();
  }
  times.Report(state);
  state.counters["allocations_per_query"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * kStatPaths);
  state.SetItemsProcessed(state.iterations() * kStatPaths);
}

// The status queries' ratios to raw stat, from the same run.
void PrintStatusRatios(hfs_bench::RatioReporter& reporter) {
  std::cout << "\nmedian real time, as ratios (below 1: faster than the peer)\n";
  reporter.PrintRatio("stat/IsFileAlreadyExist-fresh-paths", "stat/raw-stat", 1.05);
  reporter.PrintRatio("stat/IsFileAlreadyExist", "stat/raw-stat", 1.05);
  reporter.PrintRatio("stat/raw-statx", "stat/raw-stat");
  reporter.PrintRatio("stat/raw-statx-type", "stat/raw-stat");
}

void Register() {
  const char* const kInProcess[] = {"getdents64",   "readdir-u16string",      "directory_iterator",
                                    "GetFileNames", "GetFileNames-same-list", "arena-of-names"};
  const char* const kFiltered[] = {"directory_iterator", "GetFileNames"};
  const char* const kProcesses[] = {
      "getdents64", "readdir-u16string", "GetFileNames", "arena-of-names",  "os.listdir",
      "os.scandir", "halvexfs-ls",       "ls-f",         "python3-startup", "empty-process"};
  for (const Site& site : Sites()) {
    for (const long count : Sizes()) {
      if (count > MaxEntries()) continue;
      const std::string folder = Folder(site.root, count);
      const std::string where = "/" + site.label + "/" + std::to_string(count);
      for (const char* c : kInProcess) {
        benchmark::RegisterBenchmark(("list/" + std::string(c) + where).c_str(), BM_List, c, folder,
                                     count, false)
            ->Unit(benchmark::kMillisecond);
      }
      for (const char* c : kFiltered) {
        benchmark::RegisterBenchmark(("listprt/" + std::string(c) + where).c_str(), BM_List, c,
                                     folder, count, true)
            ->Unit(benchmark::kMillisecond);
      }
      for (const char* c : kProcesses) {
        benchmark::RegisterBenchmark(("process/" + std::string(c) + where).c_str(), BM_Process, c,
                                     folder, count)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::RegisterBenchmark("stat/raw-stat", BM_RawStat)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("stat/raw-statx", BM_RawStatx, STATX_BASIC_STATS | STATX_BTIME)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("stat/raw-statx-type", BM_RawStatx, STATX_TYPE)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("stat/IsFileAlreadyExist", BM_IsFileAlreadyExist)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("stat/IsFileAlreadyExist-fresh-paths",
                               BM_IsFileAlreadyExistFreshPaths)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--hfs-list-child") == 0) {
    return ListChild(argv[2], argv[3], std::strcmp(argv[4], "print") == 0);
  }
  Launcher::Start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintStatusRatios(reporter);
  benchmark::Shutdown();
  if (std::getenv("HFS_BENCH_KEEP") == nullptr) {
    for (const Site& site : Sites()) {
      std::error_code ignored;
      std::filesystem::remove_all(site.root, ignored);
    }
  }
  return 0;
}
