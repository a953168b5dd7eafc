# Warnings on every compiler the project builds with. They are errors only where the developer
# presets ask for it: a user's own build with another compiler must not fail on a new warning.
option(LUMAFORT_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(lumafort_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(LUMAFORT_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
