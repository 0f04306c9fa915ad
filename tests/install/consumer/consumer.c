/* A C program that calls only the C interface, as a caller of the installed
 * library writes it: it records no need of the platform library, which the
 * services' library must find by itself. Prints the joined path and the
 * library's version. */
#include <HalvexFileServicesC.h>
#include <stdio.h>

int main(void) {
  char* full = NULL;
  if (hfs_create_full_path("/srv/data", HFS_NTS, "plan.txt", HFS_NTS, &full, NULL) != HFS_S_OK)
    return 1;
  printf("%s\n%s\n", full, hfs_version());
  hfs_free(full);
  return 0;
}
