// The service's string paths against std::filesystem::path, which the rest of the system uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/linux/path_text.h"

namespace lumafort {
namespace {

struct PathCase {
    const char* folder;
    const char* name;
};

// Lets gtest name each parameter as "folder" + "name" in failure messages instead of printing the
// struct's raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << '"' << c.folder << "\" + \"" << c.name << '"';
}

class PathTextTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathTextTest, JoinsAsFilesystemPathDoes) {
    const PathCase& c = GetParam();
    // std::filesystem::path's operator/ is the oracle. "/var/lib/" + "state.json" gets no second
    // slash, "" + "settings.reg" stays "settings.reg", and "/home/u" + "/absolute/name" gives
    // "/absolute/name" because an absolute name replaces the folder.
    EXPECT_EQ(JoinPath(c.folder, c.name), (std::filesystem::path(c.folder) / c.name).string());
}

TEST_P(PathTextTest, SplitsAsFilesystemPathDoes) {
    // Splitting is checked on JoinPath's own output, so ParentFolder and FileNameOf must take
    // apart what JoinPath built exactly as parent_path() and filename() do.
    const std::string path = JoinPath(GetParam().folder, GetParam().name);
    const std::filesystem::path oracle(path);
    EXPECT_EQ(ParentFolder(path), oracle.parent_path().string()) << path;
    EXPECT_EQ(FileNameOf(path), oracle.filename().string()) << path;
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTextTest,
                         testing::Values(PathCase{"/run/user/1000", "lumafort-dnsd.lock"},
                                         PathCase{"/var/lib/", "state.json"},
                                         PathCase{"", "settings.reg"},
                                         PathCase{"relative/folder", "file"}, PathCase{"/", "top"},
                                         PathCase{"/home/u", "/absolute/name"},
                                         PathCase{"/sys/class/net", "eth0"},
                                         PathCase{"a", ".state.json.XXXXXX"}));

}  // namespace
}  // namespace lumafort
