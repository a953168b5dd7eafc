// MD5-crypt by the system's libcrypt: the server's own check of a response, independent of the
// client's implementation.
#pragma once

#include <string>

namespace lumafort::server {

// crypt_r(password, "$1$" + salt); empty when libcrypt refuses the input.
std::string SystemMd5Crypt(const std::string& password, const std::string& salt);

// The response a client gives for `password` and the two salts of a challenge: MD5-crypt of
// the password with the first salt, then MD5-crypt of that whole result with the second salt.
std::string ExpectedResponse(const std::string& password, const std::string& salt1,
                             const std::string& salt2);

}  // namespace lumafort::server
