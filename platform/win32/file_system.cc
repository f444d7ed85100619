// The core's file operations on Windows: paths are UTF-8 in Kelvara and
// UTF-16 for the system, converted here.
#include "model/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "platform/win32/system_text.h"

namespace kelvara {

using system_text::WideFromUtf8;

std::filesystem::path PathFromText(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string TextOfPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* OpenForReading(const std::string& path) { return _wfopen(WideFromUtf8(path).c_str(), L"rb"); }

// The C library's tmpfile() creates its file in the root folder of the
// current drive, which ordinary users may not write; this one lies in the
// user's folder for temporary files and is deleted by the system when its
// last handle closes, even when the program is killed.
std::FILE* OpenAnonymousTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) {
    errno = ENOENT;
    return nullptr;
  }
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name =
        std::wstring(folder, n) + L"kelvara-" + std::to_wstring(device()) + std::to_wstring(device()) + L".tmp";
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = system_text::ErrnoForError(error);
      return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr) _close(fd);
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace kelvara
