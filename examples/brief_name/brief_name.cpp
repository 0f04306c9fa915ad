// Turns what a user typed into a file name that is safe to save under FOLDER:
// the forbidden characters go, the extension is added, and the name is
// shortened so that the full path keeps to 259 characters.
//
//   brief_name FOLDER TYPED EXTENSION
#include <HalvexFileServices.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: brief_name FOLDER TYPED EXTENSION\n");
    return 2;
  }
  XEBUnicodeString folder(argv[1]), typed(argv[2]), extension(argv[3]);

  XEBUnicodeString name;
  if (HalvexFileServices::XEBRemoveSpecialChar(typed, name) == S_OK) {
    std::printf("cleaned: %s\n", name.ConvertToChar());
  }

  XEBUnicodeString shortened;
  const HRESULT fit = HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened);
  if (fit == E_FAIL) {
    std::fprintf(stderr, "brief_name: no room for a name in %s\n", argv[1]);
    return 1;
  }
  if (fit == S_FALSE) {
    name = shortened;
    std::printf("shortened to %d characters\n", name.GetLengthInChar());
  }

  XEBUnicodeString dotted = XEBUnicodeString(".") + extension, key;
  if (FAILED(HalvexFileServices::ValidateFormat(name, dotted, key))) {
    std::fprintf(stderr, "brief_name: refused: %s\n", key.ConvertToChar());
    return 1;
  }
  XEBUnicodeString full;
  HalvexFileServices::CreateFullPath(folder, name, full);
  std::printf("%s\n", full.ConvertToChar());
  return 0;
}
