#include "dbaccess/PathExpand.h"

#include <cstdlib>
#include <filesystem>

#include "dbaccess/Params.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

std::string reservedFolder(const std::string& name, bool& found) {
  found = true;
  if (equalsNoCase(name, "RUN")) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
  }
  if (equalsNoCase(name, "TEMP")) {
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : tmp.string();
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
    auto end = text.find(')', start + 2);
    if (end == std::string::npos) break;
    out.append(text, i, start - i);
    std::string name = text.substr(start + 2, end - start - 2);
    bool reserved = false;
    std::string value = reservedFolder(name, reserved);
    if (!reserved) {
      const char* env = std::getenv(name.c_str());
      value = env ? env : "";
    }
    out += value;
    i = end + 1;
  }
  out.append(text, i, std::string::npos);
  return out;
}

std::string DatabaseFileOf(const Params& params) {
  std::string file = params.Value("Database");
  if (!params.Quoted("Database")) file = ExpandPathRefs(file);
  return file.empty() ? std::string(":memory:") : file;
}

}  // namespace dbaccess
