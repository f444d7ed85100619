/*
 * Keeps model table bytes in an anonymous temporary file that the object alone owns; it can be
 * moved but not copied, and a moved-from object holds no file. Create opens a fresh file, and
 * Append writes at its end while bytes_ counts what was written. ReadAt and WriteAt touch only
 * bytes already appended and then seek back to the end, so later Appends still land at the end.
 * Rewind checks the total against the caller's expected size and moves to the start so that
 * ReadBytes can read the bytes in order.
 */
#include "model/model_tables.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "model/file_system.h"

namespace kelvara {

// The source is left with no file and a count of 0, so its destructor or Close has nothing to
// release.
HandOver::HandOver(HandOver&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

HandOver& HandOver::operator=(HandOver&& other) noexcept {
  // The self check keeps a self-move from closing the very file it would take over.
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void HandOver::Close() {
  if (file_ != nullptr) std::fclose(file_);
  // Resetting bytes_ makes every later bounds check in ReadAt, WriteAt and Rewind refuse until
  // Create succeeds again.
  file_ = nullptr;
  bytes_ = 0;
}

Status HandOver::Create() {
  Close();
  // errno is cleared so the message reports the cause set by this open and not an older one.
  errno = 0;
  file_ = OpenAnonymousTemporaryFile();
  if (file_ == nullptr) {
    return Status::Error(std::string("cannot create a temporary file for the model tables: ") + std::strerror(errno));
  }
  return Status::Ok();
}

Status HandOver::Append(const void* data, std::size_t bytes) {
  if (file_ == nullptr) return Status::Error("the model tables were not generated");
  errno = 0;
  // A zero-byte append skips fwrite and adds nothing to the count. On a short write the file is
  // closed, so every later call reports that the tables were not generated.
  if (bytes > 0 && std::fwrite(data, 1, bytes, file_) != bytes) {
    // errno is saved before Close because fclose may change it.
    const int error = errno;
    Close();
    return Status::Error(std::string("cannot write a temporary file for the model tables: ") +
                         std::strerror(error));
  }
  bytes_ += bytes;
  return Status::Ok();
}

Status HandOver::ReadAt(std::size_t offset, void* data, std::size_t bytes) {
  // The span must lie inside the appended bytes: with bytes_ 100, offset 96 and 8 bytes asks for
  // 104 and is refused.
  if (file_ == nullptr || offset + bytes > bytes_) return Status::Error("the model tables were not generated");
  errno = 0;
  // The flush pushes buffered appends to the file before they are read back. The final seek to the
  // end puts the next Append after the last byte.
  const bool ok = std::fflush(file_) == 0 && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
                  std::fread(data, 1, bytes, file_) == bytes && std::fseek(file_, 0, SEEK_END) == 0;
  if (!ok) {
    return Status::Error(std::string("cannot read a temporary file of the model tables: ") + std::strerror(errno));
  }
  return Status::Ok();
}

Status HandOver::WriteAt(std::size_t offset, const void* data, std::size_t bytes) {
  if (file_ == nullptr || offset + bytes > bytes_) return Status::Error("the model tables were not generated");
  errno = 0;
  // This overwrites bytes already appended and never extends the file; the seek back to the end
  // keeps Append in place.
  const bool ok = std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
                  std::fwrite(data, 1, bytes, file_) == bytes && std::fseek(file_, 0, SEEK_END) == 0;
  if (!ok) {
    return Status::Error(std::string("cannot write a temporary file for the model tables: ") + std::strerror(errno));
  }
  return Status::Ok();
}

Status HandOver::Rewind(std::size_t expected_bytes) {
  // A size that differs from the appended total, for example a table written only in part, is
  // refused before any reading starts.
  if (file_ == nullptr || expected_bytes != bytes_) return Status::Error("the model tables were not generated");
  errno = 0;
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    return Status::Error(std::string("cannot read a temporary file of the model tables: ") + std::strerror(errno));
  }
  return Status::Ok();
}

Status HandOver::ReadBytes(void* data, std::size_t bytes) {
  errno = 0;
  // A short read with errno still 0 means the file ran out before the request was filled, and it
  // is reported as ending early.
  if (bytes > 0 && std::fread(data, 1, bytes, file_) != bytes) {
    const int error = errno;
    return Status::Error(std::string("cannot read a temporary file of the model tables: ") +
                         (error != 0 ? std::strerror(error) : "it ends early"));
  }
  return Status::Ok();
}

}  // namespace kelvara
