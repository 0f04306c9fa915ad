// Registers a logical directory name for a folder, resolves a path that
// begins with it, and finds the name again from the folder.
//
//   dlname_path NAME FOLDER REST      e.g. DATA /srv/data plans/plan.txt
#include <HalvexFileServices.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dlname_path NAME FOLDER REST\n");
    return 2;
  }
  XEBUnicodeString dlname(argv[1]), folder(argv[2]), rest(argv[3]);

  // For this process only; `halvexfs dlname add` keeps one in the definitions file.
  HRESULT hr = HalvexMorlaDLNameServices::SetDLNameForPath(dlname, folder);
  if (FAILED(hr)) {
    std::fprintf(stderr, "dlname_path: %s refused (0x%08X)\n", argv[1], static_cast<unsigned>(hr));
    return 2;
  }

  XEBUnicodeString dlname_path = dlname + "/" + rest, real;
  HalvexMorlaDLNameServices::GetRealPathfromDLName(dlname_path, real);
  std::printf("%s => %s\n", dlname_path.ConvertToChar(), real.ConvertToChar());

  XEBUnicodeString found;
  hr = HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(folder, found);
  std::printf("%s is %s\n", argv[2],
              found.GetLengthInChar() > 0 ? found.ConvertToChar() : "no DLName");
  return SUCCEEDED(hr) ? 0 : 2;
}
