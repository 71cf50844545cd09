// The statements of an SQL text, split where the engine would end each one
// (a ";" that completes a statement: never one inside a string, a quoted
// name, a comment or a trigger's BEGIN ... END). Blank statements are left
// out, as running the text passes over them. For messages that name a
// statement of a batch by its number and its first words.
#pragma once

#include <string>
#include <vector>

namespace dbaccess {

std::vector<std::string> StatementTexts(const std::string& sql);

// The first words of a statement for a message: its text with runs of
// blanks made one space, cut after about `length` characters with "…".
std::string FirstWords(const std::string& statement, std::size_t length = 40);

}  // namespace dbaccess
