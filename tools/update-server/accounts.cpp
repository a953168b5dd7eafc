// Reading the accounts of the reference update server from files and arguments.
#include "accounts.h"

#include <fstream>

namespace lumafort::server {

// Each line holds a host, then blanks or tabs, then a password. The split is at the last blank, so
// only the host may contain blanks. CRs are stripped, empty and # lines skipped, and a repeated
// host keeps its last password. The first bad line stops the read with its path and line number,
// keeping the accounts already read.
bool LoadAccountFile(const std::string& path, Accounts& accounts, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t blank = line.find_last_of(" \t");
        const size_t hostEnd = line.find_last_not_of(" \t", blank);
        if (blank == std::string::npos || blank + 1 == line.size() ||
            hostEnd == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected a host name and a password";
            return false;
        }
        accounts[line.substr(0, hostEnd + 1)] = line.substr(blank + 1);
    }
    return true;
}

// A "host:password" argument splits at its first colon, so the password may hold colons; false
// when there is no colon.
bool AddAccountArgument(const std::string& argument, Accounts& accounts) {
    const size_t colon = argument.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    accounts[argument.substr(0, colon)] = argument.substr(colon + 1);
    return true;
}

}  // namespace lumafort::server
