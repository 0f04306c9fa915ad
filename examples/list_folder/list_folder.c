/* Lists the part files of a folder through the C interface: a list of
 * extensions made and filled, the listing, each name read from the list,
 * and everything the library handed out freed again.
 *
 *   list_folder FOLDER
 *
 * Built against an installed tree (here /opt/halvex):
 *
 *   cc -std=c99 list_folder.c $(pkg-config --cflags --libs HalvexFileServices) \
 *       -Wl,-rpath,$(pkg-config --variable=libdir HalvexFileServices)
 *
 * with PKG_CONFIG_PATH=/opt/halvex/lib/pkgconfig. */
#include <HalvexFileServicesC.h>
#include <stdio.h>

int main(int argc, char** argv) {
  hfs_list *extensions = NULL, *names = NULL;
  hfs_result r;
  int32_t i;

  if (argc != 2) {
    fprintf(stderr, "usage: list_folder FOLDER\n");
    return 2;
  }
  /* The filter: names whose extension is prt, a version suffix looked
   * through (bracket.prt.3 is a prt file). */
  if (hfs_list_create(&extensions) != HFS_S_OK ||
      hfs_list_append(extensions, "prt", HFS_NTS) != HFS_S_OK) {
    fprintf(stderr, "list_folder: out of memory\n");
    hfs_list_free(extensions);
    return 2;
  }
  r = hfs_get_file_names(argv[1], HFS_NTS, extensions, &names);
  hfs_list_free(extensions);
  if (HFS_FAILED(r)) {
    fprintf(stderr, "list_folder: %s cannot be listed (0x%08lx)\n", argv[1], (unsigned long)r);
    hfs_list_free(names);
    return 2;
  }
  /* HFS_S_FALSE: nothing matched, and the list is empty. */
  for (i = 0; i < hfs_list_count(names); ++i) {
    const char* name; /* the list's own text */
    char* version;    /* a new text, the caller's */
    if (hfs_list_get(names, i, &name, NULL) != HFS_S_OK) continue;
    if (hfs_get_file_extension(name, HFS_NTS, 1, &version, NULL) == HFS_S_OK)
      printf("%s\t%s\n", name, version);
    hfs_free(version);
  }
  hfs_list_free(names);
  return r == HFS_S_OK ? 0 : 1;
}
