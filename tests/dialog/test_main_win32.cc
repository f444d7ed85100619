// SPDX-License-Identifier: MIT
// The dialog tests on Windows run the native controls on the desktop they
// are started on (under wine: an X display, usually a virtual one).
//
// Started as `dialog_tests --write-arguments FILE ARG...`, the program only
// writes each ARG and a line feed to FILE: the program runner's tests start
// it to see the arguments arrive.
#include <cstdio>
#include <cstring>

#include "gtest/gtest.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write-arguments") == 0) {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
