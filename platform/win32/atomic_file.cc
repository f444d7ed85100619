// SPDX-License-Identifier: MIT
// AtomicFile on Windows: a temporary file beside the target, moved over it
// with MoveFileExW when complete.
//
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) renames
// within the folder in one step and returns only when the rename is on the
// disk. ReplaceFileW would keep more of the old file's metadata, but some of
// its failures leave the target deleted and the new file under its temporary
// name, which breaks the promise that a failure leaves the target as it was.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "io/files.h"
#include "platform/win32/system_text.h"

namespace kelvara {

using system_text::ReasonForError;
using system_text::WideFromUtf8;

struct AtomicFile::System {
  static constexpr std::size_t kBufferSize = 1 << 16;

  Status Fail(const std::string& what, DWORD error);
  void Discard();
  DWORD WriteAll(const char* data, std::size_t size);
  DWORD WriteBuffer();

  std::string path;        // as given, for messages
  std::wstring target;     // the file that will be replaced
  std::wstring temporary;  // empty when writing the target directly
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string buffer;
};

namespace {

std::wstring RandomSuffix() {
  static constexpr wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::wstring s(8, L'x');
  for (wchar_t& c : s) c = kChars[device() % (sizeof kChars / sizeof kChars[0] - 1)];
  return s;
}

// What an existing `target` is: a device (written directly), or a file whose
// final path (after any symbolic link) is stored in *final_path.
enum class Existing { kNothing, kDevice, kFile };

Existing InspectTarget(const std::wstring& target, std::wstring* final_path) {
  *final_path = target;
  const HANDLE h = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Existing::kNothing;
  Existing what = Existing::kFile;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    what = Existing::kDevice;
  } else if ((GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A symbolic link: the file it names is replaced and the link stays.
    std::wstring resolved(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, resolved.data(), 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n > 0 && n < 32768) final_path->assign(resolved, 0, n);
  }
  CloseHandle(h);
  return what;
}

}  // namespace

AtomicFile::AtomicFile() : system_(std::make_unique<System>()) {}

AtomicFile::~AtomicFile() { system_->Discard(); }

// Every file goes through a named temporary file here.
void AtomicFile::UseNamedTemporaryFile() {}

void AtomicFile::System::Discard() {
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
  if (!temporary.empty()) {
    DeleteFileW(temporary.c_str());
    temporary.clear();
  }
  buffer.clear();
}

Status AtomicFile::System::Fail(const std::string& what, DWORD error) {
  Discard();
  std::string text = what + " " + path;
  if (error != ERROR_SUCCESS) text += ": " + ReasonForError(error);
  return Status::Error(text);
}

DWORD AtomicFile::System::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    data += written;
    size -= written;
  }
  return ERROR_SUCCESS;
}

DWORD AtomicFile::System::WriteBuffer() {
  const DWORD error = WriteAll(buffer.data(), buffer.size());
  buffer.clear();
  return error;
}

Status AtomicFile::Open(const std::string& path) {
  System& sys = *system_;
  sys.Discard();
  sys.path = path;
  if (path.empty()) return Status::Error("no file name given");
  const std::wstring given = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(given.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Error("cannot write " + path + ": it is a folder");
  }
  const Existing existing = InspectTarget(given, &sys.target);
  if (existing == Existing::kDevice) {
    sys.file = CreateFileW(sys.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (sys.file == INVALID_HANDLE_VALUE) return sys.Fail("cannot write", GetLastError());
    sys.buffer.reserve(System::kBufferSize);
    return Status::Ok();
  }
  // A read-only file is one its owner asked to keep: it is refused, as the
  // system refuses to write it.
  if (existing == Existing::kFile && (GetFileAttributesW(sys.target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) {
    return Status::Error("cannot write " + path + ": " + ReasonForError(ERROR_ACCESS_DENIED));
  }
  const std::filesystem::path target(sys.target);
  const std::wstring base = target.filename().wstring();
  const std::filesystem::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    sys.temporary = (folder / (L"." + base + L".tmp-" + RandomSuffix())).wstring();
    sys.file =
        CreateFileW(sys.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (sys.file != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    sys.temporary.clear();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return sys.Fail("cannot write", error);
  }
  if (sys.file == INVALID_HANDLE_VALUE) return sys.Fail("no free temporary name beside", ERROR_SUCCESS);
  sys.buffer.reserve(System::kBufferSize);
  return Status::Ok();
}

Status AtomicFile::Write(std::string_view text) {
  System& sys = *system_;
  if (sys.file == INVALID_HANDLE_VALUE) return Status::Error("cannot write " + sys.path + ": the file is not open");
  if (sys.buffer.size() + text.size() <= System::kBufferSize) {
    sys.buffer.append(text);
    return Status::Ok();
  }
  DWORD error = sys.WriteBuffer();
  if (error == ERROR_SUCCESS) {
    if (text.size() < System::kBufferSize) {
      sys.buffer.append(text);
    } else {
      error = sys.WriteAll(text.data(), text.size());
    }
  }
  if (error != ERROR_SUCCESS) return sys.Fail("cannot write", error);
  return Status::Ok();
}

Status AtomicFile::Commit() {
  System& sys = *system_;
  if (sys.file == INVALID_HANDLE_VALUE) return Status::Error("cannot write " + sys.path + ": the file is not open");
  DWORD error = sys.WriteBuffer();
  if (error != ERROR_SUCCESS) return sys.Fail("cannot write", error);
  if (sys.temporary.empty()) {
    CloseHandle(sys.file);
    sys.file = INVALID_HANDLE_VALUE;
    return Status::Ok();
  }
  // The data reaches the disk before the rename does, so that a crash leaves
  // either the old file or the whole new one.
  if (!FlushFileBuffers(sys.file)) return sys.Fail("cannot write", GetLastError());
  const HANDLE h = sys.file;
  sys.file = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h)) return sys.Fail("cannot write", GetLastError());
  if (!MoveFileExW(sys.temporary.c_str(), sys.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return sys.Fail("cannot write", GetLastError());
  }
  sys.temporary.clear();
  return Status::Ok();
}

}  // namespace kelvara
