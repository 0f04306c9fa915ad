// Makes a private working folder in the temporary directory, writes a file
// into it and deletes the folder with its content.
#include <HalvexFileServices.h>

#include <cstdio>

int main() {
  XEBUnicodeString full_path, folder_name;
  HRESULT hr = HalvexFileServices::CreateUniqueTemporaryFolder("export", full_path, folder_name);
  if (FAILED(hr)) {
    std::fprintf(stderr, "working_folder: cannot make a folder (0x%08X)\n",
                 static_cast<unsigned>(hr));
    return 2;
  }
  std::printf("made %s\n", folder_name.ConvertToChar());

  XEBUnicodeString file_name("part.stp"), file;
  HalvexFileServices::CreateFullPath(full_path, file_name, file);
  if (std::FILE* out = std::fopen(file.ConvertToChar(), "w")) {
    std::fputs("ISO-10303-21;\n", out);
    std::fclose(out);
  }
  std::printf("file there: %d\n", HalvexFileServices::IsFileAlreadyExist(file));

  hr = HalvexFileServices::DeleteTemporaryFolder(full_path);
  std::printf("deleted: %s\n", SUCCEEDED(hr) ? "yes" : "no");
  std::printf("file there: %d\n", HalvexFileServices::IsFileAlreadyExist(file));
  return SUCCEEDED(hr) ? 0 : 2;
}
