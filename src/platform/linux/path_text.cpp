/*
 * Joins and splits slash-separated paths as plain strings, without touching the file system.
 */
#include "platform/linux/path_text.h"

namespace lumafort {

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    // Skipping the slashes before the last one turns "a//b" into "a"; when only slashes precede
    // it, as in "/b", the parent is "/".
    const std::size_t end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? std::string("/") : path.substr(0, end + 1);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace lumafort
