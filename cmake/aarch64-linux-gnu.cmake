# Cross toolchain for the Linux service on arm64 (a Raspberry Pi 3, 4 or 5 with a 64-bit system):
# Debian's g++-aarch64-linux-gnu, the arm64 libraries of Debian's multiarch packages
# (libmbedtls-dev:arm64, libc-ares-dev:arm64, libgtest-dev:arm64, ...), every program static, and
# qemu-user as the emulator so that ctest runs the test programs. Static programs need no
# loader, so qemu-aarch64 runs them without -L; the prefix is given for any other.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The cross libc, then the multiarch folders (/usr/lib/aarch64-linux-gnu, /usr/include).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No Qt for arm64 here: the desktop program is not built.
set(CMAKE_DISABLE_FIND_PACKAGE_Qt6 ON)

# pkg-config (which FindOpenSSL asks first) of the arm64 packages only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(OPENSSL_USE_STATIC_LIBS TRUE)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
