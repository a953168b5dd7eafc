# Makes the reference update server available to the platform test program. Natively the tests
# start it themselves (the program's path is compiled in). The Windows tests run under wine and
# cannot start a Linux program, so the server is built for the host as an external project and a
# CTest fixture starts it before win32_test and stops it after; the test reads its ports from the
# file the fixture writes.
set(update_server_accounts ${CMAKE_SOURCE_DIR}/tests/support/update_server_accounts.txt)

# The server built for the host, with the host's compiler, whatever the build's target.
function(lumafort_host_update_server dir)
    include(ExternalProject)
    ExternalProject_Add(update_server_host
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/update-server
        BINARY_DIR ${dir}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
                   -DLUMAFORT_WARNINGS_AS_ERRORS=${LUMAFORT_WARNINGS_AS_ERRORS}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${dir}/lumafort-update-server)
endfunction()
set(host_server_dir ${CMAKE_BINARY_DIR}/update-server-host)

if(NOT WIN32)
    if(TARGET linux_test)
        set(server_program $<TARGET_FILE:lumafort-update-server>)
        if(CMAKE_CROSSCOMPILING)
            # The arm64 tests run under qemu-user, which cannot start an arm64 program itself: the
            # server they start is the host's (the service, through a wrapper that runs qemu).
            lumafort_host_update_server(${host_server_dir})
            set(server_program ${host_server_dir}/lumafort-update-server)
            add_dependencies(linux_test update_server_host)
        endif()
        target_compile_definitions(linux_test PRIVATE
            LUMAFORT_UPDATE_SERVER_PROGRAM="${server_program}"
            LUMAFORT_UPDATE_SERVER_ACCOUNTS="${update_server_accounts}")
        add_dependencies(linux_test lumafort-update-server)
    endif()
    return()
endif()

if(NOT TARGET win32_test)
    return()
endif()

lumafort_host_update_server(${host_server_dir})
add_dependencies(win32_test update_server_host)

set(fixture_dir ${CMAKE_BINARY_DIR}/update-server-fixture)
set(fixture_script ${CMAKE_SOURCE_DIR}/tools/update-server/fixture.sh)
add_test(NAME update_server_start
    COMMAND ${fixture_script} start ${fixture_dir} ${host_server_dir}/lumafort-update-server
            --accounts ${update_server_accounts})
add_test(NAME update_server_stop COMMAND ${fixture_script} stop ${fixture_dir})
set_tests_properties(update_server_start PROPERTIES FIXTURES_SETUP update_server TIMEOUT 30)
set_tests_properties(update_server_stop PROPERTIES FIXTURES_CLEANUP update_server TIMEOUT 30)
set_property(TEST win32_test APPEND PROPERTY FIXTURES_REQUIRED update_server)
target_compile_definitions(win32_test PRIVATE
    LUMAFORT_UPDATE_SERVER_PORTS="Z:${fixture_dir}/ports"
    LUMAFORT_UPDATE_SERVER_ACCOUNTS="Z:${update_server_accounts}")
