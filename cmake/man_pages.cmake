# Manual pages, installed as Debian keeps them: compressed with gzip -9n, which leaves the name
# and the time stamp out of the header, so that a page always compresses to the same bytes.
include_guard(GLOBAL)
include(GNUInstallDirs)

# Installs packaging/man/<program>.1 with the install component named after the program, and
# compresses it whenever the program is built, so that installing that component after building
# only the program finds the page.
function(lumafort_install_man_page program)
    set(page ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/man)
    add_custom_command(OUTPUT ${folder}/${program}.1.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${page} ${folder}/${program}.1
        COMMAND gzip -9nf ${folder}/${program}.1
        DEPENDS ${page}
        COMMENT "Compressing the manual page ${program}.1"
        VERBATIM)
    add_custom_target(${program}_man_page DEPENDS ${folder}/${program}.1.gz)
    add_dependencies(${program} ${program}_man_page)
    install(FILES ${folder}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${program})
endfunction()
