// Paths as plain strings. The service's program is static, and std::filesystem::path would bring
// libstdc++'s locales and glibc's character set conversion into it, code that stays in memory.
#pragma once

#include <string>

namespace lumafort {

// `name` inside `folder`, with one slash between them; `name` alone when it is absolute or
// `folder` is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder part of `path` ("/" for a name in the root); empty when it has none.
std::string ParentFolder(const std::string& path);

// The part of `path` after its last slash.
std::string FileNameOf(const std::string& path);

}  // namespace lumafort
