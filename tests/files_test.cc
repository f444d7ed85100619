// SPDX-License-Identifier: MIT
// Writing files safely when the disk or the folder misbehaves.
#include "io/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "tests/test_util.h"

namespace kelvara {
namespace {

using testing::MakeReadOnly;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(AtomicFileTest, ReplacesWholeAndKeepsPermissions) {
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFileAtomically(path, "new").ok());
  EXPECT_EQ(ReadFile(path), "new");
#if !defined(_WIN32)  // Windows keeps no permission bits, only a read-only attribute
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ(testing::Listing(dir.path()), "a.dat\n");
}

TEST(AtomicFileTest, ReadOnlyFolderLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  if (!MakeReadOnly(dir.path(), true)) GTEST_SKIP() << "cannot make a folder read-only here";
  const Status s = WriteFileAtomically(path, "new");
  MakeReadOnly(dir.path(), false);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.what().rfind("cannot write " + path + ": ", 0), 0u) << s.what();
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(testing::Listing(dir.path()), "a.dat\n");
}

#if defined(_WIN32)
// A file marked read-only is refused before anything is written.
TEST(AtomicFileTest, WindowsReadOnlyAttributeKeepsTheFile) {
  TempDir dir;
  const std::string path = dir.File("a.dat");
  WriteFile(path, "old");
  const std::wstring wide = testing::WidePath(path);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  const Status s = WriteFileAtomically(path, "new");
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(s.ToString(), "cannot write " + path + ": Permission denied");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(testing::Listing(dir.path()), "a.dat\n");
}
#endif

TEST(AtomicFileTest, FullDiskIsAnErrorNotASuccess) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Status s = WriteFileAtomically("/dev/full", std::string(1 << 20, 'x'));
  EXPECT_EQ(s.ToString(), "cannot write /dev/full: No space left on device");
}

TEST(AtomicFileTest, FolderRemovedWhileWriting) {
  TempDir dir;
  fs::create_directory(dir.File("out"));
  const std::string path = dir.File("out/a.dat");
  AtomicFile file;
  ASSERT_TRUE(file.Open(path).ok());
  ASSERT_TRUE(file.Write("text").ok());
  std::error_code ec;
  fs::remove_all(dir.File("out"), ec);
  if (ec) GTEST_SKIP() << "the system keeps a folder that holds an open file";
  const Status s = file.Commit();
  EXPECT_EQ(s.what().rfind("cannot write " + path + ": ", 0), 0u) << s.what();
  EXPECT_FALSE(fs::exists(dir.File("out")));
}

}  // namespace
}  // namespace kelvara
