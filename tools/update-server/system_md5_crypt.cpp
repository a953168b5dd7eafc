// The expected update response, computed with libcrypt's crypt_r.
#include "system_md5_crypt.h"

#include <crypt.h>

#include <memory>

namespace lumafort::server {

std::string SystemMd5Crypt(const std::string& password, const std::string& salt) {
    // crypt_data is large (tens of kilobytes): keep it off the stack.
    const auto data = std::make_unique<crypt_data>();
    const std::string setting = "$1$" + salt;
    const char* result = crypt_r(password.c_str(), setting.c_str(), data.get());
    if (result == nullptr || result[0] != '$') {
        return {};
    }
    return result;
}

std::string ExpectedResponse(const std::string& password, const std::string& salt1,
                             const std::string& salt2) {
    const std::string first = SystemMd5Crypt(password, salt1);
    return first.empty() ? std::string() : SystemMd5Crypt(first, salt2);
}

}  // namespace lumafort::server
