# What makes two release builds of one commit byte-identical, wherever and whenever they run:
# no build folder in the programs (their debug information and __FILE__, should either come in),
# no link time in a Windows program's header, and no checkout time in the Qt resources (rcc
# records each file's modification time unless SOURCE_DATE_EPOCH gives one). The times that the
# packages record come from SOURCE_DATE_EPOCH too (see packaging/).
include_guard(GLOBAL)

if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
    if(WIN32)
        add_link_options(-Wl,--no-insert-timestamp)
    endif()

    # The time of the last commit, unless the environment sets one.
    set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(source_date_epoch STREQUAL "")
        execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0)
            set(source_date_epoch "")
        endif()
    endif()
    # Every custom command (rcc among them) runs with it.
    if(source_date_epoch MATCHES "^[0-9]+$")
        set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
                     "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${source_date_epoch}")
    endif()
endif()
