// Changing the password of a connection's database file from outside the
// open sequence.
#pragma once

#include <string>
#include <string_view>

namespace dbaccess {

class DatabaseConnection;

// Re-keys the connection's database from oldPassword to newPassword (empty:
// the file becomes plain), both prefixed by the connection's Encrypt value.
// When the connection is not open, the file is opened on its own, read-write
// with a private cache, and closed afterwards. Raises the layer's error.
void ChangePassword(DatabaseConnection& connection, std::string_view oldPassword,
                    std::string_view newPassword);

}  // namespace dbaccess
