// SPDX-License-Identifier: MIT
#include "qt_app.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvara::testing {
namespace {

// QApplication holds on to argc and argv while it lives, so they are kept at namespace scope
// rather than on a caller's stack.
int argc = 1;
char name[] = "preview_tests";
char* argv[] = {name, nullptr};
std::unique_ptr<QApplication> app;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { App(); }
  void TearDown() override { app.reset(); }
};

// Registering during static initialisation means gtest runs SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& App() {
  // Created on first call, so helpers calling App() before SetUp get the same instance.
  if (!app) app = std::make_unique<QApplication>(argc, argv);
  return *app;
}

}  // namespace kelvara::testing
