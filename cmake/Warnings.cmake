# The warnings our own targets build with, as errors. Third-party code
# (GoogleTest, CLI11) is left alone.
set(HFS_WARNINGS
    -Wall -Wextra -Wpedantic
    -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
    -Wconversion -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough -Wmissing-declarations -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND HFS_WARNINGS -Wduplicated-cond -Wduplicated-branches -Wlogical-op)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND HFS_WARNINGS -Wthread-safety -Wunreachable-code)
  if(WIN32)
    # The Windows build holds the files to the warnings of the Linux one,
    # whose GCC -Wconversion leaves changes of sign out.
    list(APPEND HFS_WARNINGS -Wno-sign-conversion)
  endif()
endif()

function(hfs_warnings target)
  target_compile_options(${target} PRIVATE ${HFS_WARNINGS})
endfunction()
