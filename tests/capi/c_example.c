/* A C99 caller of the C interface, built with the project's C compiler under
 * -std=c99 -pedantic: the header must be plain C, and the answers of a few
 * services must come through. Exits non-zero naming the first wrong answer. */
#include <stdio.h>
#include <string.h>

#include "HalvexFileServicesC.h"

static int failures = 0;

static void expect_text(const char* what, hfs_result r, char* text, const char* expected) {
  if (r != HFS_S_OK || text == NULL || strcmp(text, expected) != 0) {
    fprintf(stderr, "%s: result 0x%08lx, \"%s\", expected \"%s\"\n", what, (unsigned long)r,
            text ? text : "(null)", expected);
    ++failures;
  }
  hfs_free(text);
}

int main(void) {
  char *ext, *path, *name;
  hfs_list* names;
  hfs_result r;
  int i;

  /* Each call runs before its text is looked at. */
  r = hfs_get_file_extension("model.prt.3", HFS_NTS, 1, &ext, NULL);
  expect_text("extension", r, ext, "prt.3");
  r = hfs_get_file_generic_extension("model.prt.3", HFS_NTS, &ext, NULL);
  expect_text("generic extension", r, ext, "prt.*");

  if (hfs_create_unique_temporary_folder("c_example", HFS_NTS, &path, NULL, &name, NULL) !=
      HFS_S_OK) {
    fprintf(stderr, "no working folder\n");
    return 1;
  }
  {
    /* A folder chain inside it, then a listing that finds its first folder. */
    char chain[4096];
    const char* sep = strchr(path, '\\') ? "\\" : "/";
    snprintf(chain, sizeof chain, "%s%sparts%snew", path, sep, sep);
    if (hfs_test_folders(chain, HFS_NTS) != HFS_S_OK) ++failures;
  }
  if (hfs_get_file_names(path, HFS_NTS, NULL, &names) != HFS_S_OK || hfs_list_count(names) != 1)
    ++failures;
  for (i = 0; i < hfs_list_count(names); ++i) {
    const char* entry;
    size_t size;
    if (hfs_list_get(names, i, &entry, &size) != HFS_S_OK || size != 5 || strcmp(entry, "parts"))
      ++failures;
  }
  hfs_list_free(names);
  if (hfs_delete_temporary_folder(path, HFS_NTS) != HFS_S_OK) ++failures;
  {
    int exists = 1;
    hfs_is_path_available(path, HFS_NTS, &exists);
    if (exists != 0) ++failures;
  }
  hfs_free(path);
  hfs_free(name);
  if (failures == 0) printf("c_example: all answers right\n");
  return failures == 0 ? 0 : 1;
}
