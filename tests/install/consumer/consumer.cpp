// A program that uses the installed library as any caller would.
#include <HalvexFileServices.h>

#include <cstdio>

int main() {
  XEBUnicodeString folder("/srv/data"), name("plan.txt"), full;
  if (TORVANE_QUIB2_INTERNAL_HalvexFileServices() != 1) return 1;
  if (FAILED(HalvexFileServices::CreateFullPath(folder, name, full))) return 1;
  std::puts(full.ConvertToChar());
  return 0;
}
