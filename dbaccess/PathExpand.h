// "$(NAME)" references in database paths and PRAGMA items.
#pragma once

#include <string>

namespace dbaccess {

class Params;

// Replaces every "$(NAME)" with the environment variable NAME (empty when
// unset). The reserved names RUN (the program's folder) and TEMP (the
// temporary folder) stand for those folders instead. An unterminated "$("
// stays as it is.
std::string ExpandPathRefs(const std::string& text);

// The file that params name for the engine: the Database value, its
// references expanded when it is plain, taken as it stands when it is
// quoted (a path the user chose; see Params.h); ":memory:" when empty.
std::string DatabaseFileOf(const Params& params);

}  // namespace dbaccess
