# Third-party libraries, all from Debian's packages.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# The public suffix list decides which hosts share the marketplace's login.
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
find_package(SQLiteCpp REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# Signatures of the page rules' updates (minisign's format, Ed25519).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

# nlohmann-json (page rules, the simulated marketplace's API), header-only:
# the target dp_json. A Windows cross build finds no package of it for its
# target, so it takes the build host's headers (Debian's nlohmann-json3-dev):
# they hold no platform code. Only their nlohmann/ folder is put on the path.
add_library(dp_json INTERFACE)
find_package(nlohmann_json 3 QUIET)
if(nlohmann_json_FOUND)
  target_link_libraries(dp_json INTERFACE nlohmann_json::nlohmann_json)
else()
  find_path(DP_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  set(dp_nlohmann_only ${CMAKE_BINARY_DIR}/nlohmann-include)
  file(MAKE_DIRECTORY ${dp_nlohmann_only})
  file(COPY ${DP_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${dp_nlohmann_only})
  target_include_directories(dp_json SYSTEM INTERFACE ${dp_nlohmann_only})
endif()

# Libraries of the tests and the benchmarks only; the tool and the simulated
# marketplace build without them.
if(dp_tests)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(DP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(dp_tests OR DP_BUILD_BENCH)
  # A second HTTP client and server, for the tests and benchmarks of ours.
  find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
  add_library(dp_httplib INTERFACE)
  target_include_directories(dp_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
  if(WIN32)
    # The Windows build bundles the header alone, over Winsock.
    target_link_libraries(dp_httplib INTERFACE ws2_32 Threads::Threads)
  else()
    # Debian ships cpp-httplib compiled; its pkg-config file gives the library
    # and the defines that fix the layout of its classes.
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    target_link_libraries(dp_httplib INTERFACE PkgConfig::HTTPLIB Threads::Threads)
  endif()
endif()
if(DP_BUILD_APP)
  # Qt's Gui looks for xkbcommon for its private keyboard parts only, which
  # nothing here uses; skipping the search spares configure a "Could NOT find
  # XKB" line.
  set(CMAKE_DISABLE_FIND_PACKAGE_XKB ON)
  # The window's tests need Qt's Test (the Windows build's Qt has it too).
  if(dp_tests)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  else()
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
  endif()
endif()
