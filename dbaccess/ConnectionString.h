// The connection-string syntax: items separated by ";" outside double quotes
// and outside (nested) "{" "}" pairs, each "key=value" or a bare value for
// Database.
#pragma once

#include <string>

#include "dbaccess/Params.h"

namespace dbaccess {

// Stores each item of text into params: a value replaces the key's first
// line or is appended; an empty value removes the key. Items with an empty
// key are skipped. params is not cleared first.
void ParseConnectionString(const std::string& text, Params& params);

// The lines joined with ";" (the read side of ConnectionString).
std::string JoinConnectionString(const Params& params);

// A value written so that the parser keeps it whole: in double quotes with
// every inner double quote doubled. Used for file paths, which may hold ";".
std::string QuoteConnectionValue(const std::string& value);

}  // namespace dbaccess
