// Directory listing and file status against what a caller would use instead:
// a raw getdents64 loop that only counts (the physical limit), a readdir loop
// that builds UTF-16 names, std::filesystem::directory_iterator with a
// version-aware extension filter, and a raw stat (IsFileAlreadyExist also
// through fresh path objects, with its heap allocations counted).
//
// The folders (100,000 and 1,000,000 entries, half versioned CAD names, half
// documents) are made once under $HFS_BENCH_DIR (default: files-bench-data in the build folder),
// reused by later runs, and removed at the end unless HFS_BENCH_KEEP is set.
//
// Memory: "memory/..." runs this program again in two child processes, one
// listing 1,000,000 entries into the service's out list and one reading the
// same names into a std::vector<std::u16string>, and compares their peak
// resident sizes.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "support/AllocationCount.h"

namespace {

std::string BenchRoot() {
  const char* dir = std::getenv("HFS_BENCH_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  // Beside the build's bin/ folder, where nothing else cleans up.
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() /
         "files-bench-data";
}

std::string EntryName(long i) {
  char name[64];
  if (i % 2 == 0) {
    static const char* const kCad[] = {"prt", "asm", "drw"};
    std::snprintf(name, sizeof name, "bracket_%07ld.%s.%ld", i, kCad[(i / 2) % 3], 1 + i % 9);
  } else {
    static const char* const kDocs[] = {"txt", "pdf", "docx", "xlsx"};
    std::snprintf(name, sizeof name, "report_%07ld.%s", i, kDocs[(i / 2) % 4]);
  }
  return name;
}

// The folder of count entries, made on first need and marked complete.
std::string Folder(long count) {
  const std::string folder = BenchRoot() + "/n" + std::to_string(count);
  const std::string done = BenchRoot() + "/n" + std::to_string(count) + ".complete";
  if (access(done.c_str(), F_OK) == 0 && access(folder.c_str(), F_OK) == 0) return folder;
  std::filesystem::create_directories(folder);
  for (long i = 0; i < count; ++i) {
    const std::string path = folder + "/" + EntryName(i);
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  const int fd = open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  return folder;
}

long CountWithGetdents(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  alignas(dirent64) static char buffer[64 * 1024];
  long count = 0;
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* n = entry->d_name;
      if (!(n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))) ++count;
    }
  }
  close(fd);
  return count;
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
    const char* n = entry->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.push_back(Widen(n));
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

void BM_RawGetdents64(benchmark::State& state) {
  const std::string folder = Folder(state.range(0));
  long count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(count = CountWithGetdents(folder));
  state.counters["entries"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReaddirU16String(benchmark::State& state) {
  const std::string folder = Folder(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReadWithReaddir(folder));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DirectoryIterator(benchmark::State& state) {
  const std::string folder = Folder(state.range(0));
  const bool filtered = state.range(1) != 0;
  const std::filesystem::path prt(".prt");
  for (auto _ : state) {
    std::vector<std::u16string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::filesystem::path name = entry.path().filename();
      if (filtered && VersionAwareExtension(name) != prt) continue;
      names.push_back(name.u16string());
    }
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetFileNames(benchmark::State& state) {
  const XEBUnicodeString folder(Folder(state.range(0)).c_str());
  XEBListValXEBUnicodeString filter, names;
  if (state.range(1) != 0) filter.Append(XEBUnicodeString("prt"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(HalvexFileServices::GetFileNames(folder, filter, names));
  }
  state.counters["listed"] = names.Size();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr long kStatPaths = 100000;

void BM_RawStat(benchmark::State& state) {
  const std::string folder = Folder(kStatPaths);
  std::vector<std::string> paths;
  for (long i = 0; i < kStatPaths; ++i) paths.push_back(folder + "/" + EntryName(i));
  for (auto _ : state) {
    long files = 0;
    for (const std::string& p : paths) {
      struct stat record {};
      if (stat(p.c_str(), &record) == 0 && S_ISREG(record.st_mode)) ++files;
    }
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kStatPaths);
}

void BM_IsFileAlreadyExist(benchmark::State& state) {
  const std::string folder = Folder(kStatPaths);
  std::vector<XEBUnicodeString> paths;
  for (long i = 0; i < kStatPaths; ++i) paths.emplace_back((folder + "/" + EntryName(i)).c_str());
  for (auto _ : state) {
    long files = 0;
    for (XEBUnicodeString& p : paths) files += HalvexFileServices::IsFileAlreadyExist(p);
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kStatPaths);
}

// Fresh path objects, as a caller that builds each path to ask about it has:
// none holds a narrow form made by an earlier query. Built outside the timed
// part; the heap allocations of the queries themselves are counted.
void BM_IsFileAlreadyExistFreshPaths(benchmark::State& state) {
  const std::string folder = Folder(kStatPaths);
  std::vector<std::u16string> units;
  for (long i = 0; i < kStatPaths; ++i) {
    units.push_back(XEBUnicodeString((folder + "/" + EntryName(i)).c_str()).Utf16());
  }
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<XEBUnicodeString> paths;
    paths.reserve(units.size());
    for (const std::u16string& u : units) paths.push_back(XEBUnicodeString::FromUtf16(u));
    state.ResumeTiming();
    long files = 0;
    {
      const hfs_test::AllocationCount count;
      for (XEBUnicodeString& p : paths) files += HalvexFileServices::IsFileAlreadyExist(p);
      allocations += count.value();
    }
    benchmark::DoNotOptimize(files);
    state.PauseTiming();
    paths.clear();
    state.ResumeTiming();
  }
  state.counters["allocations_per_query"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * kStatPaths);
  state.SetItemsProcessed(state.iterations() * kStatPaths);
}

// The peak resident size, in KiB, of this program run again in "role"; the
// child reports its own figure through a pipe.
long ChildPeakKib(const char* role, long count) {
  const std::string size = std::to_string(count);
  int report[2];
  if (pipe(report) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    dup2(report[1], STDOUT_FILENO);
    execl("/proc/self/exe", "files_bench", "--hfs-memory-child", role, size.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);
  char text[32] = {};
  const ssize_t got = read(report[0], text, sizeof text - 1);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atol(text);
}

void BM_PeakMemory(benchmark::State& state) {
  const long count = state.range(0);
  Folder(count);
  long vector_kib = 0, list_kib = 0;
  for (auto _ : state) {
    vector_kib = ChildPeakKib("vector", count);
    list_kib = ChildPeakKib("list", count);
  }
  state.counters["vector_KiB"] = static_cast<double>(vector_kib);
  state.counters["list_KiB"] = static_cast<double>(list_kib);
  state.counters["list_over_vector"] =
      vector_kib > 0 ? static_cast<double>(list_kib) / static_cast<double>(vector_kib) : 0.0;
}

int MemoryChild(const char* role, long count) {
  const std::string folder = BenchRoot() + "/n" + std::to_string(count);
  long listed = 0;
  if (std::strcmp(role, "list") == 0) {
    XEBListValXEBUnicodeString filter, names;
    HalvexFileServices::GetFileNames(XEBUnicodeString(folder.c_str()), filter, names);
    listed = names.Size();
  } else {
    listed = static_cast<long>(ReadWithReaddir(folder).size());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return listed == count ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_RawGetdents64)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFileNames)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaddirU16String)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryIterator)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawStat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsFileAlreadyExist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsFileAlreadyExistFreshPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--hfs-memory-child") == 0) {
    return MemoryChild(argv[2], std::atol(argv[3]));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (std::getenv("HFS_BENCH_KEEP") == nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(BenchRoot(), ignored);
  }
  return 0;
}
