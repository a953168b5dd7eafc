# GoogleTest for both bodies: Debian's build natively, the sources Debian installs for the
# Windows cross build. Windows test programs run under wine, one process per program, in a
# prefix inside the build tree that a setup test creates once.
if(WIN32)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(LUMAFORT_GTEST_LIBS GTest::gtest GTest::gmock)
    set(LUMAFORT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    add_test(NAME wine_prefix COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-prefix-init)
    set_tests_properties(wine_prefix PROPERTIES
        FIXTURES_SETUP wine ENVIRONMENT "WINEPREFIX=${LUMAFORT_WINEPREFIX}" TIMEOUT 300)
else()
    find_package(GTest REQUIRED)
    set(LUMAFORT_GTEST_LIBS GTest::gtest GTest::gmock)
endif()

# One test program of the given name from the given sources, registered with CTest as one test.
function(lumafort_test_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${LUMAFORT_GTEST_LIBS} GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    lumafort_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(env ${ARG_ENVIRONMENT})
    if(WIN32)
        list(APPEND env "WINEPREFIX=${LUMAFORT_WINEPREFIX}")
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    else()
        list(APPEND env "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1"
             "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
