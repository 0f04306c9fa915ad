/* A caller of the C interface as an MSVC-built program is one: compiled by
 * clang for the MSVC ABI, without any C runtime, linked by lld-link against
 * the installed HalvexFileServices.lib, and run from a folder that holds only
 * it, the two DLLs and their msgcatalog folder. It checks the answers of a
 * few services and exits with the number of wrong ones, naming each. */
#include <stddef.h>
#include <stdint.h>

#include "HalvexFileServicesC.h"

/* kernel32, declared here: no Windows headers exist for this target. */
typedef void* HANDLE;
typedef uint32_t DWORD;
typedef int BOOL;
#define WINAPI __stdcall
__declspec(dllimport) HANDLE WINAPI GetStdHandle(DWORD which);
__declspec(dllimport) BOOL WINAPI
    WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
__declspec(dllimport) HANDLE WINAPI
    CreateFileW(const uint16_t* name, DWORD access, DWORD share, void* security, DWORD disposition,
                DWORD flags, HANDLE template_file);
__declspec(dllimport) BOOL WINAPI CloseHandle(HANDLE handle);
__declspec(dllimport) BOOL WINAPI SetFileAttributesW(const uint16_t* name, DWORD attributes);
__declspec(dllimport) void WINAPI ExitProcess(unsigned code);

#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define GENERIC_WRITE 0x40000000u
#define CREATE_NEW 1u
#define FILE_ATTRIBUTE_READONLY 0x1u
#define INVALID_HANDLE ((HANDLE)(intptr_t)-1)

static unsigned failures;

static size_t length_of(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

static int same(const char* a, const char* b) {
  size_t i = 0;
  if (a == NULL || b == NULL) return 0;
  for (; a[i] != '\0' && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}

static void say(const char* text) {
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)length_of(text), &written, NULL);
}

static void check(int ok, const char* what) {
  if (!ok) {
    say("wrong: ");
    say(what);
    say("\n");
    ++failures;
  }
}

/* A text the library handed out, compared and freed. */
static void check_text(hfs_result r, char* text, const char* expected, const char* what) {
  check(r == HFS_S_OK && same(text, expected), what);
  hfs_free(text);
}

/* folder + '\' + name, as UTF-16 (ASCII only: the scratch paths are). */
static int wide_path(const char* folder, const char* name, uint16_t* out, size_t room) {
  size_t n = 0;
  const char* parts[2];
  int p;
  parts[0] = folder;
  parts[1] = name;
  for (p = 0; p < 2; ++p) {
    const char* c;
    if (p == 1) out[n++] = '\\';
    for (c = parts[p]; *c != '\0'; ++c) {
      if ((unsigned char)*c >= 0x80 || n + 2 >= room) return 0;
      out[n++] = (uint16_t)*c;
    }
  }
  out[n] = 0;
  return 1;
}

static void make_file(const char* folder, const char* name, int read_only) {
  uint16_t path[600];
  HANDLE file;
  if (!wide_path(folder, name, path, 600)) {
    check(0, "scratch path is ASCII");
    return;
  }
  file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
  check(file != INVALID_HANDLE, name);
  if (file != INVALID_HANDLE) CloseHandle(file);
  if (read_only) check(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY) != 0, "read-only");
}

static void run(void) {
  char *text, *folder, *name;
  hfs_list *filter, *names;
  const char* entry;
  size_t size;
  hfs_result r;
  int available = -1;
  char chain[600];
  size_t i, n;

  check(same(hfs_version(), HFS_CLIENT_EXPECTED_VERSION), "version");

  r = hfs_get_file_extension("model.prt.3", HFS_NTS, 0, &text, NULL);
  check_text(r, text, "prt", "extension");
  r = hfs_get_file_extension("model.prt.3", HFS_NTS, 1, &text, NULL);
  check_text(r, text, "prt.3", "extension with version");
  r = hfs_create_full_path("C:\\data", HFS_NTS, "plan.txt", HFS_NTS, &text, NULL);
  check_text(r, text, "C:\\data\\plan.txt", "full path");

  /* A working folder with two files and a folder chain. */
  r = hfs_create_unique_temporary_folder("msvc_client", HFS_NTS, &folder, NULL, &name, NULL);
  check(r == HFS_S_OK, "working folder made");
  if (r != HFS_S_OK) return;
  make_file(folder, "a.prt.1", 0);
  make_file(folder, "b.txt", 1);
  n = length_of(folder);
  for (i = 0; i < n && i < sizeof chain - 16; ++i) chain[i] = folder[i];
  chain[i] = '\0';
  {
    const char* rest = "\\sub\\deeper";
    size_t j;
    for (j = 0; rest[j] != '\0'; ++j) chain[i + j] = rest[j];
    chain[i + j] = '\0';
  }
  check(hfs_test_folders(chain, HFS_NTS) == HFS_S_OK, "folder chain");

  /* The listing: three entries; with the filter {"prt"}, one. */
  check(hfs_get_file_names(folder, HFS_NTS, NULL, &names) == HFS_S_OK, "listing");
  check(hfs_list_count(names) == 3, "three entries");
  hfs_list_free(names);
  check(hfs_list_create(&filter) == HFS_S_OK, "filter made");
  check(hfs_list_append(filter, "prt", 3) == HFS_S_OK, "filter filled");
  check(hfs_get_file_names(folder, HFS_NTS, filter, &names) == HFS_S_OK, "filtered listing");
  check(hfs_list_count(names) == 1, "one prt file");
  check(hfs_list_get(names, 0, &entry, &size) == HFS_S_OK && size == 7 && same(entry, "a.prt.1"),
        "the prt file");
  hfs_list_free(names);
  hfs_list_free(filter);

  /* The read-only file: refused, with the message of the catalogue that
   * lies beside the DLLs. */
  r = hfs_validate_file_access(folder, HFS_NTS, "b.txt", HFS_NTS, &text, &size);
  check(r == HFS_E_FAIL, "existing file refused");
  check(same(text, "You do not have the rights to overwrite this file."), "catalogue message");
  hfs_free(text);

  /* Deleted with its read-only file; then it is gone. */
  check(hfs_delete_temporary_folder(folder, HFS_NTS) == HFS_S_OK, "working folder deleted");
  hfs_is_path_available(folder, HFS_NTS, &available);
  check(available == 0, "working folder gone");
  hfs_free(folder);
  hfs_free(name);
}

void mainCRTStartup(void) {
  run();
  say(failures == 0 ? "msvc_client: all answers right\n" : "msvc_client: wrong answers\n");
  ExitProcess(failures);
}
