/*
 * Exercises save_file() on real files: a save replaces the whole content while keeping permissions
 * and symbolic links, and a failed one leaves the old file intact. Each test has its own temporary
 * folder, and names() lists it to reveal leftovers. Tests that depend on permissions go through
 * save_as_ordinary_user() after handing their files to that user. Some tests change state of the
 * whole process, such as the current folder, a signal handler or a resource limit, and restore it
 * before they check the save.
 */
#include "lib/desktop/save_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nuvik::desktop::save_file;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A file that cannot be opened also reads as "", so a test for an empty file must check separately
// that it exists.
std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Permissions do not bind the superuser, so as root the call runs in a child process that
// has dropped to an unprivileged user. Answers "ok" or the error text.
std::string save_as_ordinary_user(const fs::path& path, const std::string& content) {
  if (::geteuid() != 0) {
    const auto saved = save_file(path.string(), bytes_of(content));
    return saved.ok() ? "ok" : saved.error();
  }
  // The child has its own copy of memory, so its answer has to come back through a pipe.
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    constexpr uid_t nobody = 65534;
    // The order matters: groups first, user id last, because a process that has given up root may
    // no longer change its groups. Setting the real, effective and saved ids together leaves no
    // way back to root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0) {
      ::_exit(2);
    }
    const auto saved = save_file(path.string(), bytes_of(content));
    const std::string answer = saved.ok() ? "ok" : saved.error();
    // The answer is a short message, so one write is expected to take it whole; a partial write
    // becomes exit code 3. _exit() is used so that the child does not run the exit handlers or
    // flush the buffers it inherited from the test program.
    const bool sent = ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[256];
  // read() returns 0 only once every write end is closed, so the parent must close its own before
  // this loop or it would wait for ever.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The text counts only if the child exited normally with 0; a failed drop of privileges must not
  // pass for a result of save_file().
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}

// Hands the test's files to the unprivileged user when the test runs as root.
void give_to_ordinary_user(const fs::path& path) {
  // The owner's permission bits apply only to the owner, so files made by root must change hands
  // before those bits mean anything to the child. Without root they already belong to the user
  // running the test.
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
}

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("nuvik-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // One test takes the write permission from the folder, and without it an ordinary user could
    // not delete what is inside.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  void write(const fs::path& file, const std::string& content) const {
    std::ofstream(file, std::ios::binary) << content;
  }
  // Only the files the test made remain: no temporary file is left behind.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(folder_)) found.push_back(item.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path folder_;
};

TEST_F(SaveFile, WritesNewAndEmptyFiles) {
  // The length of 16 is given because the literal holds two NUL bytes; without it the string would
  // end after 8.
  const auto png = bytes_of(std::string("\x89PNG\r\n\x1a\n\0\0binary", 16));
  ASSERT_TRUE(save_file((folder_ / "card.png").string(), png).ok());
  EXPECT_EQ(content_of(folder_ / "card.png"), std::string(png.begin(), png.end()));

  ASSERT_TRUE(save_file((folder_ / "empty").string(), {}).ok());
  EXPECT_TRUE(fs::exists(folder_ / "empty"));
  EXPECT_EQ(fs::file_size(folder_ / "empty"), 0U);
  EXPECT_EQ(names(), (std::vector<std::string>{"card.png", "empty"}));
}

TEST_F(SaveFile, OverwritesALargerFileWithExactlyTheNewBytes) {
  // The old file is far longer than the three new bytes, so a save that did not shorten it would
  // leave a tail of "x".
  write(folder_ / "card.png", std::string(10000, 'x'));
  ASSERT_TRUE(save_file((folder_ / "card.png").string(), bytes_of("new")).ok());
  EXPECT_EQ(content_of(folder_ / "card.png"), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"card.png"}));
}

TEST_F(SaveFile, LargeBufferIsWrittenWhole) {
  // 5,242,887 bytes: the odd 7 keeps the size from being a multiple of any likely block size.
  std::vector<std::uint8_t> large(5 * 1024 * 1024 + 7);
  // Keeps the low byte only: i = 8 gives 255, and i = 9 gives 286, stored as 30. The pattern
  // repeats every 256 bytes.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 31 + 7);
  ASSERT_TRUE(save_file((folder_ / "big.bin").string(), large).ok());
  const std::string written = content_of(folder_ / "big.bin");
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
  EXPECT_TRUE(written == std::string(large.begin(), large.end()));
}

TEST_F(SaveFile, KeepsTheExistingFilesPermissions) {
  write(folder_ / "notes.txt", "old");
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement
  // file with default permissions would be noticed.
  fs::permissions(folder_ / "notes.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(save_file((folder_ / "notes.txt").string(), bytes_of("new")).ok());
  EXPECT_EQ(fs::status(folder_ / "notes.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveFile, WritesThroughASymbolicLink) {
  fs::create_directories(folder_ / "real");
  write(folder_ / "real" / "target.txt", "old");
  fs::create_symlink(folder_ / "real" / "target.txt", folder_ / "link.txt");
  ASSERT_TRUE(save_file((folder_ / "link.txt").string(), bytes_of("new")).ok());
  // Renaming a new file onto the link would replace the link itself, so the test checks that it is
  // still a link and that its target changed.
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.txt"));
  EXPECT_EQ(content_of(folder_ / "real" / "target.txt"), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.txt", "real"}));
}

TEST_F(SaveFile, RelativePathsResolveAgainstTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  const auto saved = save_file("relative.bin", bytes_of("here"));
  // Restored before the ASSERT, which returns on failure and would leave later tests in a folder
  // about to be deleted.
  fs::current_path(previous);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(content_of(folder_ / "relative.bin"), "here");
}

TEST_F(SaveFile, FailuresAnswerTheSystemsMessageAndCode) {
  struct Case {
    fs::path path;
    const char* error;
  };
  fs::create_directories(folder_ / "a-folder");
  // A missing parent folder is an error and is not created, as the check after the loop confirms.
  // An empty path gives the same code 2 as a missing one.
  const Case cases[] = {
      {folder_ / "missing" / "card.png", "No such file or directory (os error 2)"},
      {folder_ / "a-folder", "Is a directory (os error 21)"},
      {"", "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    const auto saved = save_file(c.path.string(), bytes_of("x"));
    ASSERT_FALSE(saved.ok()) << c.path;
    EXPECT_EQ(saved.error(), c.error) << c.path;
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_EQ(names(), (std::vector<std::string>{"a-folder"}));
}

// The system reads a path up to its first NUL byte: "card.png\0.txt" would write card.png,
// another file than the one named. Nothing is written, and an existing file is kept.
TEST_F(SaveFile, RefusesAPathWithANulByte) {
  write(folder_ / "card.png", "keep");
  for (const std::string& path : {(folder_ / "card.png").string() + std::string(1, '\0') + ".txt",
                                  (folder_ / "new.png").string() + std::string(1, '\0'),
                                  std::string(1, '\0') + (folder_ / "card.png").string()}) {
    // The NUL stands in the middle, at the end and at the start. Cut there, the paths would read
    // as card.png, new.png and an empty path.
    const auto saved = save_file(path, bytes_of("new"));
    ASSERT_FALSE(saved.ok()) << path;
    EXPECT_EQ(saved.error(), "不允许的路径: 路径中有空字节") << path;
  }
  EXPECT_EQ(content_of(folder_ / "card.png"), "keep");
  EXPECT_EQ(names(), (std::vector<std::string>{"card.png"}));
}

// A pipe, a device or a link to one is refused without a byte written: a pipe with no
// reader would hold the writer for ever. A reader is kept on the pipe, so a writer that
// opened it would fail the test rather than hang it.
TEST_F(SaveFile, RefusesWhatIsNotARegularFile) {
  const fs::path pipe = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Without O_NONBLOCK, opening a pipe for reading would itself wait for a writer.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_symlink(pipe, folder_ / "link-to-pipe");
  fs::create_symlink("/dev/null", folder_ / "link-to-device");
  for (const fs::path& path : {pipe, folder_ / "link-to-pipe", fs::path("/dev/null"), folder_ / "link-to-device"}) {
    const auto saved = save_file(path.string(), bytes_of("x"));
    ASSERT_FALSE(saved.ok()) << path;
    EXPECT_EQ(saved.error(), "不允许的路径: 不是普通文件") << path;
  }
  char byte = 0;
  // 0 means no data and no writer. A writer still holding the pipe open would make this
  // non-blocking read return -1 instead.
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the pipe";
  ::close(reader);
  // Also rules out a save that swapped the pipe for a regular file by renaming over it.
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(names(), (std::vector<std::string>{"link-to-device", "link-to-pipe", "pipe"}));
}

TEST_F(SaveFile, ReadOnlyFileIsRefusedAndKept) {
  write(folder_ / "locked.txt", "keep me");
  give_to_ordinary_user(folder_);
  give_to_ordinary_user(folder_ / "locked.txt");
  // Done last, because the content could not be written by an ordinary user once the file is
  // read-only.
  fs::permissions(folder_ / "locked.txt", fs::perms::owner_read);
  // The folder is still writable, so putting a new file in its place would succeed; the refusal
  // has to come from the file's own mode.
  EXPECT_EQ(save_as_ordinary_user(folder_ / "locked.txt", "new"), "Permission denied (os error 13)");
  EXPECT_EQ(content_of(folder_ / "locked.txt"), "keep me");
  EXPECT_EQ(names(), (std::vector<std::string>{"locked.txt"}));
}

TEST_F(SaveFile, WritableFileInAFolderThatTakesNoNewFiles) {
  write(folder_ / "notes.txt", "old content");
  give_to_ordinary_user(folder_);
  give_to_ordinary_user(folder_ / "notes.txt");
  // With read and search rights only, no temporary file can be created beside the target, so the
  // save has to write into the existing file.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(save_as_ordinary_user(folder_ / "notes.txt", "new"), "ok");
  EXPECT_EQ(content_of(folder_ / "notes.txt"), "new");
}

// A write that fails half-way (here: the file-size limit) must leave the old file whole.
TEST_F(SaveFile, FailedOverwriteKeepsTheExistingFile) {
  const std::string original(4000, 'o');
  write(folder_ / "card.png", original);

  // Passing the file-size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with error 27 instead.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise the
  // soft one again afterwards.
  rlimit limited = previous;
  limited.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // 3000 bytes against a limit of 1000, so the failure comes after part of the data could be
  // written.
  const auto saved = save_file((folder_ / "card.png").string(), std::vector<std::uint8_t>(3000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  // Limit and handler are restored before any check, since a failed ASSERT would return and leave
  // them in force for later tests.
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "File too large (os error 27)");
  EXPECT_EQ(content_of(folder_ / "card.png"), original);
  // A partly written temporary file would show up here as a second name.
  EXPECT_EQ(names(), (std::vector<std::string>{"card.png"}));
}

}  // namespace
