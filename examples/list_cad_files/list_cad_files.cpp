// Lists the part and assembly files of a folder, versions seen through:
// bracket.prt.3 is a part file of version 3.
//
//   list_cad_files FOLDER
#include <HalvexFileServices.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: list_cad_files FOLDER\n");
    return 2;
  }
  XEBUnicodeString folder(argv[1]);
  XEBListValXEBUnicodeString extensions, names;
  extensions.Append("prt");
  extensions.Append("asm");

  const HRESULT hr = HalvexFileServices::GetFileNames(folder, extensions, names);
  if (FAILED(hr)) {
    std::fprintf(stderr, "list_cad_files: %s cannot be listed (0x%08X)\n", argv[1],
                 static_cast<unsigned>(hr));
    return 2;
  }
  // S_FALSE: nothing matched, and names is empty.
  for (int i = 1; i <= names.Size(); ++i) {
    XEBUnicodeString& name = names[i];
    XEBUnicodeString kind = HalvexFileServices::GetFileExtension(name, 0);
    XEBUnicodeString versioned = HalvexFileServices::GetFileExtension(name, 1);
    std::printf("%s\t%s\t%s\n", name.ConvertToChar(), kind.ConvertToChar(),
                versioned.ConvertToChar());
  }
  return 0;
}
