#include "export/ReplacingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "export/OleError.h"

namespace exporter {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw OleError::raised(what + " \"" + path + "\": " + std::strerror(error));
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Flushes the folder's entries to disk. A file system that cannot sync a
// folder (EINVAL) keeps its entries by other means.
void syncFolder(const std::string& folder, const std::string& target) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("Cannot write", target, errno);
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0 && error != EINVAL) fail("Cannot write", target, error);
}

// Whether name is a temporary file of target's: "." + target + "." and the
// six letters or digits that mkstemp puts in place of "XXXXXX".
bool isTempOf(const std::string& name, const std::string& target) {
  const std::string prefix = "." + target + ".";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes the temporary files of earlier exports to target that no process
// holds: one left by an export that was killed. A running export holds its
// file's lock, and the lock dies with its process. Errors are passed over:
// a file that cannot be removed stays, as it would have.
void removeStaleTemps(const std::string& folder, const std::string& target) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isTempOf(name, target)) continue;
    const std::string path = it->path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());  // under the lock: no export can take the file meanwhile
    ::close(fd);
  }
}

// Whether fd is still the file at path (a cleaner may have removed it
// between its creation and its lock).
bool stillAt(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
  const std::filesystem::path t(m_target);
  m_folder = t.parent_path().empty() ? std::string(".") : t.parent_path().string();
  removeStaleTemps(m_folder, t.filename().string());
  const std::string pattern =
      (std::filesystem::path(m_folder) / ("." + t.filename().string() + ".XXXXXX")).string();
  // The file is locked as long as this object lives, so that another
  // export's clean-up leaves it alone; one that another clean-up took
  // between its creation and its lock is made again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) fail("Cannot create a file in", m_folder, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAt(fd, name.data())) {
      m_temp = name.data();
      m_held = fd;
      ::fchmod(fd, newFileMode());
      return;
    }
    ::close(fd);
  }
  fail("Cannot create a file in", m_folder, EEXIST);
}

ReplacingFile::~ReplacingFile() {
  if (!m_committed && !m_temp.empty()) ::unlink(m_temp.c_str());
  if (m_held >= 0) ::close(static_cast<int>(m_held));
}

void ReplacingFile::WriteUnshared(const std::function<void(const std::string&)>& write) { write(m_temp); }

void ReplacingFile::Commit() {
  const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    fail("Cannot write", m_target, error);
  }
  ::close(fd);
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) fail("Cannot replace", m_target, errno);
  m_committed = true;
  // The rename lives in the folder: until the folder is on disk too, a power
  // cut can bring back the old target, or no file at all.
  syncFolder(m_folder, m_target);
}

}  // namespace exporter
