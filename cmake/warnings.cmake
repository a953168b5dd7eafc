# Warnings are errors on every compiler the project builds with.
function(lumafort_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
