// The accounts the reference update server knows: host name to password.
#pragma once

#include <map>
#include <string>

namespace lumafort::server {

using Accounts = std::map<std::string, std::string>;

// Adds the accounts of a file: one a line, the host name, a blank and the password. The password
// is the text after the last blank or tab, so host names may hold blanks; empty lines and lines
// starting with "#" are skipped. False with a message when the file cannot be read or a line
// has no password.
bool LoadAccountFile(const std::string& path, Accounts& accounts, std::string& error);

// Adds "HOST:PASSWORD", split at the first colon. False when there is none.
bool AddAccountArgument(const std::string& argument, Accounts& accounts);

}  // namespace lumafort::server
