# What makes two release builds of one commit byte-identical, wherever and whenever they run:
# no build folder in the programs (their debug information and __FILE__, and through them the
# build ID that survives stripping), and no link time in a Windows program's header. The times
# that packages record come from SOURCE_DATE_EPOCH (see packaging/).
include_guard(GLOBAL)

if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
    if(WIN32)
        add_link_options(-Wl,--no-insert-timestamp)
    endif()
endif()
