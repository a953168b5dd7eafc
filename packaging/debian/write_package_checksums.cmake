# Run by CPack after it made the packages: SHA256SUMS beside them.
include(${CPACK_LUMAFORT_SOURCE_DIR}/cmake/write_checksums.cmake)
lumafort_write_checksums(${CPACK_PACKAGE_DIRECTORY} "${CPACK_PACKAGE_FILES}")
