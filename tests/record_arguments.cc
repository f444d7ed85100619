// SPDX-License-Identifier: MIT
// Stands in for the dialog program in the command-line tests: writes its
// arguments, one a line in brackets, to arguments.txt in the current folder
// and exits with status 7, so a test can tell that it ran and with what.
#include <cstdio>

int main(int argc, char** argv) {
  std::FILE* f = std::fopen("arguments.txt", "wb");
  if (f == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(f, "[%s]\n", argv[i]);
  std::fclose(f);
  return 7;
}
