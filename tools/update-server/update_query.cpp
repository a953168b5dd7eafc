// Splitting and decoding the request targets of the update service.
#include "update_query.h"

#include "text_codes.h"

namespace lumafort::server {
namespace {

// Splits a target at its first "?": the path picks the page. Fields exist only when the query
// starts with "u=", so any other query leaves host and response empty.
constexpr char kChallengePath[] = "/challenge.php";
constexpr char kAuthorizationPath[] = "/auth.php";
constexpr char kHostField[] = "u=";
constexpr char kResponseField[] = "&p=";

UpdatePage PageOf(const std::string& path) {
    if (path == kChallengePath) {
        return UpdatePage::Challenge;
    }
    if (path == kAuthorizationPath) {
        return UpdatePage::Authorization;
    }
    return UpdatePage::Other;
}

}  // namespace

UpdateQuery ParseUpdateTarget(const std::string& target) {
    UpdateQuery query;
    const size_t question = target.find('?');
    query.page = PageOf(target.substr(0, question));
    if (question == std::string::npos || target.compare(question + 1, 2, kHostField) != 0) {
        return query;
    }
    // Skips the "?u=".
    const std::string fields = target.substr(question + 3);
    if (query.page == UpdatePage::Challenge) {
        query.host = PercentDecode(fields);
        return query;
    }
    // rfind lets a host name contain "&p=": "/auth.php?u=a&p=b&p=c" gives host "a&p=b" and
    // response "c".
    const size_t response = fields.rfind(kResponseField);
    if (response == std::string::npos) {
        return query;
    }
    query.host = PercentDecode(fields.substr(0, response));
    query.response = PercentDecode(fields.substr(response + 3));
    return query;
}

}  // namespace lumafort::server
