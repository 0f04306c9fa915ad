// startup_floor without iostreams: what path join prints, made with the C++
// library's string and printed through the C library's, linked as halvexfs is.
// Beside startup_floor it shows what starting iostreams (the classic locale
// and the standard streams) costs every program that includes <iostream>.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string joined = std::string(argv[1]) + "/" + argv[2];
  return std::puts(joined.c_str()) >= 0 && std::fflush(stdout) == 0 ? 0 : 2;
}
