// A file written beside its target and put in the target's place only once
// it is complete: the work writes the temporary file, Commit flushes it to
// disk, renames it over the target in one step and flushes the folder, so
// that the new file outlives a power cut once Commit has returned. Until then the target,
// if there is one, stays exactly as it was; a temporary file never
// committed is removed. The temporary file is in the target's folder (a
// rename never crosses file systems) and gets the permissions a new file
// gets there. It is named "." + the target's name + "." + six letters or
// digits, and held (locked, or on Windows open without delete sharing) while
// this object lives; the temporary files of that pattern that no process
// holds (left by an export that was killed) are removed when the next one
// for the same target starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace exporter {

class ReplacingFile {
public:
  // Creates the temporary file; EOleException when the folder refuses it.
  explicit ReplacingFile(std::string target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& TempPath() const noexcept { return m_temp; }
  const std::string& Folder() const noexcept { return m_folder; }
  // Runs write(TempPath()) for a writer that opens the file for itself
  // without sharing it (the .xlsx writer's zip output on Windows): the hold
  // is let go for the call and taken again after it. On POSIX a lock does not
  // stand in another opener's way, and the call is made as it is.
  void WriteUnshared(const std::function<void(const std::string&)>& write);
  // EOleException when the file cannot be flushed or renamed; the temporary
  // file is then removed and the target left alone. EOleException too when
  // the folder cannot be flushed after the rename (the target is then the
  // new file, but a power cut could still undo that).
  void Commit();

private:
  std::string m_target;
  std::string m_folder;
  std::string m_temp;
  std::intptr_t m_held = -1;  // the temporary file held open: a descriptor, or a handle
  bool m_committed = false;
};

}  // namespace exporter
