/* Prints the version the installed library reports, for the version check. */
#include <stdio.h>

#include "HalvexFileServicesC.h"

int main(void) {
  printf("%s\n", hfs_version());
  return 0;
}
