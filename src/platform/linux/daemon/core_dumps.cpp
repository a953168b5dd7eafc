// No core dumps for a process that holds the password.
#include "platform/linux/daemon/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace lumafort {

bool RefuseCoreDumps(std::string& problem) {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_CORE, &none) != 0) {
        problem = std::string("cannot set the core file size limit to 0: ") + std::strerror(errno);
        return false;
    }
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        problem = std::string("cannot make the process non-dumpable: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace lumafort
