/* A host built against the UCRT, as MSYS2's UCRT64 builds one, calling the C
 * interface from a thread of winpthread: the library's DLLs run on msvcrt
 * with a heap of their own, so the host frees only with hfs_free. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "HalvexFileServicesC.h"

static void* extension(void* answer) {
  char* ext = NULL;
  if (hfs_get_file_extension("model.prt.3", HFS_NTS, 1, &ext, NULL) == HFS_S_OK) {
    *(int*)answer = strcmp(ext, "prt.3") == 0;
    hfs_free(ext);
  }
  return NULL;
}

int main(void) {
  int right = 0;
  pthread_t thread;
  if (pthread_create(&thread, NULL, extension, &right) != 0) return 2;
  pthread_join(thread, NULL);
  puts(right ? "ucrt_host: right" : "ucrt_host: wrong extension");
  return right ? 0 : 1;
}
