# Writes SHA256SUMS in the folder DIR for the files FILES (a list, paths absolute or relative to
# DIR), in the format of sha256sum, so that `sha256sum -c SHA256SUMS` in DIR checks them.
# Run with cmake -DDIR=... -DFILES=a|b|... -P, or included (CPack's post-build step).
function(lumafort_write_checksums dir files)
    set(lines "")
    foreach(file ${files})
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir} OUTPUT_VARIABLE absolute)
        cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${dir} OUTPUT_VARIABLE relative)
        file(SHA256 ${absolute} hash)
        string(APPEND lines "${hash}  ${relative}\n")
    endforeach()
    file(WRITE ${dir}/SHA256SUMS "${lines}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    # A custom command passes the list with | between the files.
    string(REPLACE "|" ";" files "${FILES}")
    lumafort_write_checksums("${DIR}" "${files}")
endif()
