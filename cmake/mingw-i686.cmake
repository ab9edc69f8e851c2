# Cross-builds the 32-bit Windows console program with mingw-w64.
#
# The compilers are named with their thread model, win32, rather than by
# the i686-w64-mingw32-g++ alternative, which a builder may point at the
# posix model: that one links winpthreads into the program, which then
# differs from builder to builder and holds code the zip's NOTICE.txt does
# not cover. Tarnwick starts no thread, so the win32 model, without a
# thread library, is the one it is built with.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
