/*
 * Expands "$(NAME)" references from left to right. Each name is tried first as a reserved folder
 * (RUN or TEMP, any case) and otherwise read from the environment. DatabaseFileOf applies this to
 * the Database value unless that value was quoted.
 */
#include "dbaccess/PathExpand.h"

#include <filesystem>

#include "dbaccess/Params.h"
#include "dbaccess/SystemText.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

std::string reservedFolder(const std::string& name, bool& found) {
  found = true;
  if (equalsNoCase(name, "RUN")) {
    return ProgramFolderUtf8();
  }
  if (equalsNoCase(name, "TEMP")) {
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    // When the platform reports no temporary directory, "/tmp" is used.
    return ec ? std::string("/tmp") : Utf8OfPath(tmp);
  }
  found = false;
  return {};
}

}  // namespace

std::string ExpandPathRefs(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto start = text.find("$(", i);
    if (start == std::string::npos) break;
    // The search for ")" starts after "$(", so "$()" gives an empty name.
    auto end = text.find(')', start + 2);
    if (end == std::string::npos) break;
    // Copies the text before the reference: "a$(X)b" copies "a", appends X's value, and goes on at
    // "b".
    out.append(text, i, start - i);
    std::string name = text.substr(start + 2, end - start - 2);
    bool reserved = false;
    std::string value = reservedFolder(name, reserved);
    if (!reserved) {
      // An unset variable expands to nothing.
      value = EnvironmentUtf8(name).value_or("");
    }
    out += value;
    i = end + 1;
  }
  // The rest is copied unchanged, including an unterminated "$(".
  out.append(text, i, std::string::npos);
  return out;
}

std::string DatabaseFileOf(const Params& params) {
  std::string file = params.Value("Database");
  if (!params.Quoted("Database")) file = ExpandPathRefs(file);
  return file.empty() ? std::string(":memory:") : file;
}

}  // namespace dbaccess
