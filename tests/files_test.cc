// SPDX-License-Identifier: MIT
// Writing files safely when the disk or the folder misbehaves.
#include "io/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

#if !defined(_WIN32)
// The set-user-ID, set-group-ID and sticky bits of the replaced file stay too,
// on either kind of temporary file.
TEST(AtomicFileTest, ReplacedFileKeepsItsSpecialBits) {
  using P = fs::perms;
  const P modes[] = {
      P::owner_all | P::group_read | P::group_exec | P::set_gid,
      P::owner_read | P::owner_write | P::group_read | P::others_read | P::sticky_bit,
      P::owner_all | P::group_all | P::set_uid | P::set_gid | P::sticky_bit,
  };
  for (const bool named : {false, true}) {
    for (const P mode : modes) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + (named ? " named" : " unnamed"));
      TempDir dir;
      const std::string path = dir.File("a.dat");
      WriteFile(path, "old");
      fs::permissions(path, mode);
      ASSERT_EQ(fs::status(path).permissions(), mode) << "the file system keeps no such bits";
      AtomicFile file;
      if (named) file.UseNamedTemporaryFile();
      ASSERT_TRUE(file.Open(path).ok());
      ASSERT_TRUE(file.Write("new").ok());
      ASSERT_TRUE(file.Commit().ok());
      EXPECT_EQ(ReadFile(path), "new");
      EXPECT_EQ(fs::status(path).permissions(), mode);
      EXPECT_EQ(testing::Listing(dir.path()), "a.dat\n");
    }
  }
}

// Pieces of every size, small ones through the stream's buffer and large
// ones written directly, reach the file in the order written; until the
// commit an unnamed temporary file shows nothing in the folder, and the
// replaced file keeps its special bits.
TEST(AtomicFileTest, PiecesOfEverySizeKeepTheirOrder) {
  std::string large(200000, ' ');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  const std::string pieces[] = {"head ",
                                large,
                                " middle ",
                                std::string(1 << 16, 'x'),
                                std::string(1 << 16, 'y'),
                                "z",
                                std::string((1 << 16) - 1, 'w'),
                                " tail"};
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    TempDir dir;
    const std::string path = dir.File("a.dat");
    WriteFile(path, "old");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::set_gid;
    fs::permissions(path, mode);
    AtomicFile file;
    if (named) file.UseNamedTemporaryFile();
    ASSERT_TRUE(file.Open(path).ok());
    for (const std::string& piece : pieces) ASSERT_TRUE(file.Write(piece).ok());
    const std::string listing = testing::Listing(dir.path());
    if (named) {
      EXPECT_EQ(listing.rfind("a.dat\na.dat.kelvara-unfinished-", 0), 0u) << listing;
    } else {
      EXPECT_EQ(listing, "a.dat\n");
    }
    EXPECT_EQ(ReadFile(path), "old");
    ASSERT_TRUE(file.Commit().ok());
    EXPECT_TRUE(ReadFile(path) == whole);  // not EXPECT_EQ: the texts are large
    EXPECT_EQ(fs::status(path).permissions(), mode);
    EXPECT_EQ(testing::Listing(dir.path()), "a.dat\n");
  }
}

// When the last step fails (here a folder is put where the file was to go
// while it was being written), the temporary file goes too, whether it had
// a name from the start or was given one only at the end.
TEST(AtomicFileTest, AFailedLastStepLeavesNoTemporaryFile) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    TempDir dir;
    const std::string path = dir.File("a.dat");
    AtomicFile file;
    if (named) file.UseNamedTemporaryFile();
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.Write("text").ok());
    // The kind of temporary file asked for is the one made.
    const std::string listing = testing::Listing(dir.path());
    if (named) {
      EXPECT_EQ(listing.rfind("a.dat.kelvara-unfinished-", 0), 0u) << listing;
      EXPECT_EQ(listing.size(), std::string("a.dat.kelvara-unfinished-12345678\n").size()) << listing;
    } else {
      EXPECT_EQ(listing, "");
    }
    fs::create_directory(path);
    EXPECT_EQ(file.Commit().ToString(), "cannot write " + path + ": Is a directory");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(testing::Listing(dir.path()), "a.dat\n");
  }
}
#endif

// A chain of symbolic links is followed to its end: the links stay links
// and the file at the end is replaced, whatever the chain's length (the
// system follows at most 40) and wherever its links point relatively.
TEST(AtomicFileTest, ReplacesTheFileAtTheEndOfAChainOfLinks) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names; the first is written
  } cases[] = {
      {"one link", {{"link.dat", "real.dat"}}},
      {"five links",
       {{"l5.dat", "l4.dat"},
        {"l4.dat", "l3.dat"},
        {"l3.dat", "l2.dat"},
        {"l2.dat", "l1.dat"},
        {"l1.dat", "real.dat"}}},
      {"forty links",
       [] {
         auto link = [](int k) {
           std::string name = k == 0 ? std::string("real") : std::string("l");
           if (k > 0) name += std::to_string(k);
           name += ".dat";
           return name;
         };
         std::vector<std::pair<std::string, std::string>> chain;
         for (int k = 40; k >= 1; --k) chain.emplace_back(link(k), link(k - 1));
         return chain;
       }()},
      {"through a folder", {{"a.dat", "sub/b.dat"}, {"sub/b.dat", "../c.dat"}, {"c.dat", "real.dat"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    WriteFile(dir.File("real.dat"), "old");
    std::error_code ec;
    for (const auto& [link, target] : c.links) fs::create_symlink(target, dir.path() / link, ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    const Status s = WriteFileAtomically(dir.File(c.links.front().first), "new");
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(ReadFile(dir.File("real.dat")), "new");
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.path() / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir.path() / link, ec), fs::path(target)) << link;
    }
    EXPECT_EQ(testing::Listing(dir.path() / "sub"), c.name == std::string("through a folder") ? "b.dat\n" : "");
    EXPECT_EQ(testing::Listing(dir.path()).find("unfinished"), std::string::npos);
  }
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
