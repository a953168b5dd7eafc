# Run by CPack between installing the files into its staging folder and packing them, to finish
# what Debian's own tools would: folders made there follow the umask of the one who makes the
# packages, but in a package they are 0755; and the stripped programs still carry the compilers'
# notes (.comment), which nothing reads.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)

file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
foreach(program ${programs})
    execute_process(COMMAND ${CPACK_LUMAFORT_OBJCOPY} --remove-section=.comment ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
