// SPDX-License-Identifier: MIT
// The Windows command line kelvara.exe builds to start the dialog program:
// every argument must reach the program exactly as it was given.
#include "platform/win32/command_line.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace kelvara {
namespace {

const struct {
  std::wstring argument;
  std::wstring quoted;
} kQuotings[] = {
    {L"deck.geo", L"deck.geo"},
    {L"--edit", L"--edit"},
    {L"", L"\"\""},
    {L"C:\\Users\\Zo\u00eb\\Projekte\\deck.geo", L"C:\\Users\\Zo\u00eb\\Projekte\\deck.geo"},
    {L"C:\\Program Files\\deck.geo", L"\"C:\\Program Files\\deck.geo\""},
    {L"tab\there", L"\"tab\there\""},
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    {L"a\\\"b", L"\"a\\\\\\\"b\""},                  // a\"b: the backslash and the quote both escaped
    {L"C:\\my folder\\", L"\"C:\\my folder\\\\\""},  // a trailing backslash must not eat the closing quote
    {L"back\\\\slashes", L"back\\\\slashes"},        // backslashes not before a quote stay as they are
};

TEST(WindowsCommandLineTest, QuotesEachArgumentAsTheProgramWillSplitIt) {
  for (const auto& c : kQuotings) EXPECT_EQ(QuoteArgument(c.argument), c.quoted);
  EXPECT_EQ(BuildCommandLine(L"C:\\Program Files\\Kelvara\\kelvara-dialog.exe", {L"--edit", L"my deck.geo"}),
            L"\"C:\\Program Files\\Kelvara\\kelvara-dialog.exe\" --edit \"my deck.geo\"");
}

#if defined(_WIN32)
// The system's own splitter gives back every argument unchanged.
TEST(WindowsCommandLineTest, SystemSplitsItBackUnchanged) {
  std::vector<std::wstring> arguments;
  for (const auto& c : kQuotings) arguments.push_back(c.argument);
  const std::wstring line = BuildCommandLine(L"C:\\Program Files\\Kelvara\\kelvara-dialog.exe", arguments);
  int count = 0;
  wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
  EXPECT_EQ(std::wstring(split[0]), L"C:\\Program Files\\Kelvara\\kelvara-dialog.exe");
  for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(std::wstring(split[i + 1]), arguments[i]) << i;
  LocalFree(split);
}
#endif

}  // namespace
}  // namespace kelvara
