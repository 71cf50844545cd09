// The parameter lines of a list as strings of their own, for comparing and
// for keeping past a change of the list.
#pragma once

#include <string>
#include <vector>

#include "dbaccess/Params.h"

namespace testsupport {

inline std::vector<std::string> lineTexts(const dbaccess::Params& params) {
  std::vector<std::string> texts;
  for (const std::string_view l : params.Lines()) texts.emplace_back(l);
  return texts;
}

}  // namespace testsupport
