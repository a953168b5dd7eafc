// The request targets of the update service. Clients send host name and response unescaped
// (WinInet turns a space into "%20"; the project's clients also encode control bytes, "#", "\"
// and bytes above 127), so a host name may hold blanks, "&", "?" and "=":
//   /challenge.php?u=HOST      the host name is the whole rest of the target;
//   /auth.php?u=HOST&p=RESP    the response follows the LAST "&p=" (an MD5-crypt response
//                              never holds "&"); the host name is everything between "?u="
//                              and that "&p=".
// Both parts are then percent-decoded (PercentDecode).
#pragma once

#include <optional>
#include <string>

namespace lumafort::server {

enum class UpdatePage { Challenge, Authorization, Other };

struct UpdateQuery {
    UpdatePage page = UpdatePage::Other;
    std::optional<std::string> host;
    std::optional<std::string> response;
};

UpdateQuery ParseUpdateTarget(const std::string& target);

}  // namespace lumafort::server
