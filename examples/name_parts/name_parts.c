/* The parts of each file name given, through the C interface: the extension
 * with and without its version suffix, the generic extension and the name
 * without extension.
 *
 *   name_parts PATH...      e.g. name_parts model.prt.3 => model.prt.3 prt prt.3 prt.* model */
#include <HalvexFileServicesC.h>
#include <stdio.h>

/* Prints text and a tab, then gives text back to the library. */
static void print_part(char* text) {
  printf("%s\t", text);
  hfs_free(text);
}

int main(int argc, char** argv) {
  int i;
  if (argc < 2) {
    fprintf(stderr, "usage: name_parts PATH...\n");
    return 2;
  }
  for (i = 1; i < argc; ++i) {
    char *ext, *versioned, *generic, *name;
    /* Text only, no disk: these fail only when out of memory. */
    if (hfs_get_file_extension(argv[i], HFS_NTS, 0, &ext, NULL) != HFS_S_OK ||
        hfs_get_file_extension(argv[i], HFS_NTS, 1, &versioned, NULL) != HFS_S_OK ||
        hfs_get_file_generic_extension(argv[i], HFS_NTS, &generic, NULL) != HFS_S_OK ||
        hfs_get_file_name(argv[i], HFS_NTS, 0, &name, NULL) != HFS_S_OK) {
      fprintf(stderr, "name_parts: out of memory\n");
      return 2;
    }
    printf("%s\t", argv[i]);
    print_part(ext);
    print_part(versioned);
    print_part(generic);
    printf("%s\n", name);
    hfs_free(name);
  }
  return 0;
}
