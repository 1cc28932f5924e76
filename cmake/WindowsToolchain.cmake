# Cross-compiling for Windows x64 with Debian's MinGW-w64 (POSIX threads, so
# std::thread and std::mutex work). Used for the libraries the Windows build
# bundles and for the program itself; give it by an absolute path.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(dp_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${dp_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${dp_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${dp_mingw}-windres)
set(CMAKE_AR ${dp_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${dp_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW root and the bundled libraries'
# prefix (DP_WIN_PREFIX), never from the build machine; programs (moc, rcc)
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${dp_mingw})
if(DP_WIN_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${DP_WIN_PREFIX})
  list(PREPEND CMAKE_PREFIX_PATH ${DP_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

