// SPDX-License-Identifier: MIT
// SHA-256 (FIPS 180-4), for naming exactly which file an export was made
// from. Standard library only.
//
// Sha256 takes the bytes in any number of pieces; the digest depends on the
// bytes alone, not on how they were cut. Sha256OfFile reads a file in
// blocks, so a file of any size costs a few kilobytes of memory.
#ifndef KELVARA_IO_SHA256_H_
#define KELVARA_IO_SHA256_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/status.h"

namespace kelvara::preview {

class Sha256 {
 public:
  Sha256();

  void Update(std::string_view bytes);
  // The digest of every byte given so far. The record is spent afterwards:
  // start a new one for another digest.
  std::array<std::uint8_t, 32> Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t used_ = 0;      // bytes waiting in block_
  std::uint64_t length_ = 0;  // bytes given in all
};

// The digest as 64 lower-case hexadecimal digits.
std::string HexDigest(const std::array<std::uint8_t, 32>& digest);

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// The SHA-256 of the file at `path` as 64 lower-case hexadecimal digits.
// Errors: "FILE: cannot open: REASON" or "FILE: cannot read: REASON", with
// *hex unchanged.
Status Sha256OfFile(const std::string& path, std::string* hex);

}  // namespace kelvara::preview

#endif  // KELVARA_IO_SHA256_H_
