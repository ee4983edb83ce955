#include "lib/desktop/save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

namespace nuvik::desktop {
namespace {

Error os_error(int code) {
  return error(std::system_category().message(code) + " (os error " + std::to_string(code) + ")");
}

// Closes the descriptor and, unless kept, removes the file at `path` (a temporary file).
class FileHandle {
 public:
  FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] const std::string& path() const { return path_; }

  // Closes the descriptor, reporting a late write error of the file system.
  Result<Unit> close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return os_error(errno);
    return Unit{};
  }
  void keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

Result<Unit> write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (written == 0) return error("failed to write whole buffer");
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return Unit{};
}

// A symbolic link is written through, as opening it would: the link stays, its target changes.
std::string resolved_target(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file beside `target` with the usual permissions (0666 less the umask).
// Answers its descriptor and sets `created`, or answers -1 with errno set.
int open_temporary_beside(const std::string& target, std::string& created) {
  std::random_device entropy;
  std::mt19937_64 random(entropy());
  const std::string folder = folder_of(target);
  const std::string prefix = (folder == "/" ? "" : folder) + "/." + name_of(target) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + std::to_string(random() % 1'000'000'000) + ".part";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Only regular files are written: a pipe without a reader would hold the writer for ever,
// and a device or socket is no place for a saved file. A folder answers as opening it would.
Result<Unit> regular_file(mode_t mode) {
  if (S_ISREG(mode)) return Unit{};
  if (S_ISDIR(mode)) return os_error(EISDIR);
  return error("不允许的路径: 不是普通文件");
}

// Opens the existing regular file at `target` for writing into `file`. O_NONBLOCK keeps a
// pipe put in its place since it was looked at from holding the open; it is refused then.
Result<Unit> open_existing_regular(const std::string& target, std::optional<FileHandle>& file, struct stat& info) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  file.emplace(fd, std::string());
  if (::fstat(fd, &info) != 0) return os_error(errno);
  return regular_file(info.st_mode);
}

// The plain overwrite, for a writable file in a folder where no new file may be created.
Result<Unit> overwrite_in_place(const std::string& target, std::span<const std::uint8_t> bytes) {
  std::optional<FileHandle> file;
  struct stat info {};
  if (auto opened = open_existing_regular(target, file, info); !opened) return opened;
  if (::ftruncate(file->fd(), 0) != 0) return os_error(errno);
  if (auto written = write_all(file->fd(), bytes); !written) return written;
  return file->close();
}

}  // namespace

Result<Unit> save_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return os_error(ENOENT);
  // The system would read the path only up to the NUL: another file than the one named.
  if (path.find('\0') != std::string::npos) return error("不允许的路径: 路径中有空字节");
  const std::string target = resolved_target(path);

  // An existing file is looked at before it is opened, so nothing but a regular file is
  // ever opened; then opened as the plain overwrite would, so a read-only file is refused
  // with the same error. Its permissions are kept for the replacement.
  std::optional<mode_t> existing_mode;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (auto regular = regular_file(info.st_mode); !regular) return regular;
    std::optional<FileHandle> existing;
    if (auto opened = open_existing_regular(target, existing, info); !opened) return opened;
    existing_mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return os_error(errno);
  }

  std::string temporary_path;
  const int fd = open_temporary_beside(target, temporary_path);
  if (fd < 0) {
    const int code = errno;
    // A writable file in a folder that takes no new files can still be overwritten.
    if (existing_mode && (code == EACCES || code == EPERM)) return overwrite_in_place(target, bytes);
    return os_error(code);
  }
  FileHandle temporary(fd, std::move(temporary_path));
  if (auto written = write_all(temporary.fd(), bytes); !written) return written;
  if (existing_mode && ::fchmod(temporary.fd(), *existing_mode) != 0) return os_error(errno);
  if (::fsync(temporary.fd()) != 0) return os_error(errno);
  if (auto closed = temporary.close(); !closed) return closed;
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) return os_error(errno);
  temporary.keep();
  return Unit{};
}

}  // namespace nuvik::desktop
