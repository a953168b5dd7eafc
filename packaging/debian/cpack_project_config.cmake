# Read by cpack before it packs: every time a package records (the members of the .deb and of
# its two archives) is the time of the last commit, unless SOURCE_DATE_EPOCH says otherwise, so
# that two builds of one commit make the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY ${CPACK_LUMAFORT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    else()
        message(WARNING "No SOURCE_DATE_EPOCH and no git history: the packages record the time "
                        "they are made")
    endif()
endif()
