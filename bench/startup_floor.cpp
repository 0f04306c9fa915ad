// The floor of a C++ program's start: what path join prints, through the C++
// library, linked as halvexfs is (the C++ runtime shared) and doing nothing
// else.
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::cout << std::string(argv[1]) + "/" + argv[2] << '\n';
  return std::cout ? 0 : 2;
}
