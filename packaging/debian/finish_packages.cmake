# Run by CPack once it made the packages, before it copies them to the build folder: writes each
# .deb's outer ar container anew, and SHA256SUMS beside the packages.
#
# CPack gives the three members of the container (debian-binary, control.tar.gz, data.tar.gz)
# the modes of the files it wrote them from, which follow the umask of whoever runs it. Written
# anew they are 0644, owned by 0:0 and dated SOURCE_DATE_EPOCH (see cpack_project_config.cmake),
# as dpkg-deb makes them: the same bytes whatever the umask.
# A field of an ar member header: the text, padded with blanks to the width.
function(ar_field text width out)
    string(LENGTH "${text}" length)
    math(EXPR blanks "${width} - ${length}")
    if(blanks LESS 0)
        message(FATAL_ERROR "\"${text}\" does not fit an ar header field of ${width} bytes")
    endif()
    string(REPEAT " " ${blanks} padding)
    set(${out} "${text}${padding}" PARENT_SCOPE)
endfunction()

function(rewrite_ar_container deb)
    set(folder ${deb}.members)
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${CPACK_LUMAFORT_AR} t ${deb} OUTPUT_VARIABLE names
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CPACK_LUMAFORT_AR} x ${deb} WORKING_DIRECTORY ${folder}
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" names "${names}")
    string(REPLACE "\n" ";" names "${names}")
    set(time "$ENV{SOURCE_DATE_EPOCH}")
    if(time STREQUAL "")
        set(time 0)
    endif()
    file(WRITE ${folder}/0-magic "!<arch>\n")
    set(parts ${folder}/0-magic)
    set(index 1)
    foreach(name ${names})
        file(SIZE ${folder}/${name} size)
        ar_field("${name}" 16 name_field)
        ar_field("${time}" 12 time_field)
        ar_field("0" 6 owner_field)
        ar_field("100644" 8 mode_field)
        ar_field("${size}" 10 size_field)
        set(header ${folder}/${index}-header)
        file(WRITE ${header}
             "${name_field}${time_field}${owner_field}${owner_field}${mode_field}${size_field}`\n")
        list(APPEND parts ${header} ${folder}/${name})
        math(EXPR odd "${size} % 2")
        if(odd)
            file(WRITE ${folder}/${index}-padding "\n")
            list(APPEND parts ${folder}/${index}-padding)
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts} OUTPUT_FILE ${deb}.new
                    COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${deb}.new ${deb})
    file(REMOVE_RECURSE ${folder})
endfunction()

# Listed by the names that they have in the build folder once copied there: the same bytes.
set(lines "")
foreach(deb ${CPACK_PACKAGE_FILES})
    rewrite_ar_container(${deb})
    file(SHA256 ${deb} hash)
    cmake_path(GET deb FILENAME name)
    string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${lines}")
