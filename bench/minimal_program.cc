// SPDX-License-Identifier: MIT
// The smallest C++ program that prints a line: the start-up cost that a
// command-line run of kelvara is compared with.
#include <iostream>

int main() {
  std::cout << "ok\n";
  return 0;
}
