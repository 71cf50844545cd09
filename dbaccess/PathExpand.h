// "$(NAME)" references in database paths and PRAGMA items.
#pragma once

#include <string>

namespace dbaccess {

// Replaces every "$(NAME)" with the environment variable NAME (empty when
// unset). The reserved names RUN (the program's folder) and TEMP (the
// temporary folder) stand for those folders instead. An unterminated "$("
// stays as it is.
std::string ExpandPathRefs(const std::string& text);

}  // namespace dbaccess
