#include "export/ReplacingFile.h"

#include <fcntl.h>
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

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
  const std::filesystem::path t(m_target);
  m_folder = t.parent_path().empty() ? std::string(".") : t.parent_path().string();
  std::string pattern = (std::filesystem::path(m_folder) / ("." + t.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail("Cannot create a file in", m_folder, errno);
  m_temp = name.data();
  ::fchmod(fd, newFileMode());
  ::close(fd);
}

ReplacingFile::~ReplacingFile() {
  if (!m_committed && !m_temp.empty()) ::unlink(m_temp.c_str());
}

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
