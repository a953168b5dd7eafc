# The Windows files that ship (the programs, the uninstaller, the installer) are signed with
# osslsigncode (Authenticode, SHA-256) when the build is given a code-signing certificate:
#   LUMAFORT_SIGN_PKCS12         the PKCS#12 file holding the certificate and its key
#   LUMAFORT_SIGN_PASSWORD_FILE  the file holding its password
#   LUMAFORT_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional)
# Without the first two nothing is signed. Each shipped program is named once, with
# lumafort_ship_windows_program beside its add_executable; the installer finds them all.
include_guard(GLOBAL)

set(LUMAFORT_SIGN_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file with the code-signing certificate and key for the Windows files (empty: unsigned)")
set(LUMAFORT_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of LUMAFORT_SIGN_PKCS12")
set(LUMAFORT_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp server for the signatures (optional)")

set(LUMAFORT_SIGN_COMMAND "")
if(LUMAFORT_SIGN_PKCS12 AND LUMAFORT_SIGN_PASSWORD_FILE)
    find_program(LUMAFORT_OSSLSIGNCODE osslsigncode REQUIRED)
    foreach(input LUMAFORT_SIGN_PKCS12 LUMAFORT_SIGN_PASSWORD_FILE)
        if(NOT EXISTS "${${input}}")
            message(FATAL_ERROR "${input} names ${${input}}, which does not exist")
        endif()
    endforeach()
    # One command that signs the file it is given in place, for the build and for makensis.
    set(LUMAFORT_SIGN_COMMAND ${CMAKE_BINARY_DIR}/sign-windows-file)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/sign-windows-file.in ${LUMAFORT_SIGN_COMMAND} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
    message(STATUS "The Windows files are signed with ${LUMAFORT_SIGN_PKCS12}")
elseif(LUMAFORT_SIGN_PKCS12 OR LUMAFORT_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "Signing needs both LUMAFORT_SIGN_PKCS12 and LUMAFORT_SIGN_PASSWORD_FILE")
else()
    message(STATUS "The Windows files are not signed "
                   "(set LUMAFORT_SIGN_PKCS12 and LUMAFORT_SIGN_PASSWORD_FILE to sign them)")
endif()

# Marks a Windows program as one that ships: signed after each link when a certificate is given,
# packed by the installer's build and listed in SHA256SUMS.
function(lumafort_ship_windows_program target)
    set_property(GLOBAL APPEND PROPERTY LUMAFORT_SHIPPED_WINDOWS_PROGRAMS ${target})
    if(LUMAFORT_SIGN_COMMAND)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${LUMAFORT_SIGN_COMMAND} $<TARGET_FILE:${target}>
            COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
            VERBATIM)
    endif()
endfunction()
