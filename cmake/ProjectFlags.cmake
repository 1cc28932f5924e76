# Common flags for every target of the project, carried by one INTERFACE target.
add_library(dp_flags INTERFACE)
target_compile_features(dp_flags INTERFACE cxx_std_20)
target_compile_options(dp_flags INTERFACE -Wall -Wextra -Wshadow -Wpedantic
                                          $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>)
if(DP_WERROR)
  target_compile_options(dp_flags INTERFACE -Werror)
endif()
if(WIN32)
  # windows.h without its min and max macros and its rarely used parts, for
  # Windows 10 and later (thread descriptions, UTF-8 console escapes).
  target_compile_definitions(dp_flags INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
  # MinGW's GCC 12 at -O3 sees overlapping copies inside std::string's own
  # appends that cannot happen (GCC bug 105329).
  target_compile_options(dp_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()

if(DP_SANITIZE AND DP_TSAN)
  message(FATAL_ERROR "DP_SANITIZE and DP_TSAN cannot be combined")
endif()
if(DP_SANITIZE)
  set(dp_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(dp_flags INTERFACE ${dp_san})
  target_compile_definitions(dp_flags INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(dp_flags INTERFACE ${dp_san})
endif()
if(DP_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DP_BUILD_FUZZ needs clang (CXX=clang++)")
  endif()
  # Libraries carry the coverage instrumentation; fuzz targets add the driver.
  set(dp_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_compile_options(dp_flags INTERFACE ${dp_fuzz})
  target_compile_definitions(dp_flags INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(dp_flags INTERFACE -fsanitize=address,undefined)
endif()
if(DP_TSAN)
  set(dp_san -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(dp_flags INTERFACE ${dp_san})
  target_link_options(dp_flags INTERFACE ${dp_san})
endif()

# dp_add_library(NAME [DEPS lib...]) builds every .cpp of the calling folder
# into the static library dp_NAME, with the folder's parent on the include path
# (includes read "text/Text.h"). A platform's side of a seam is named
# *_posix.cpp or *_windows.cpp and built on its platform only.
function(dp_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(dp_${name} STATIC ${sources} ${headers})
  target_include_directories(dp_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(dp_${name} PUBLIC dp_flags ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# dp_add_test(NAME DEPS lib...) builds every *_test.cpp of the calling folder
# into one GoogleTest executable and registers its cases with CTest.
# NOT_ON_WINDOWS names the files a Windows build leaves out (each caller says
# why).
function(dp_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;NOT_ON_WINDOWS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(TRANSFORM ARG_NOT_ON_WINDOWS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_NOT_ON_WINDOWS})
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(test_${name} PRIVATE dp_flags ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # A cross build's suite runs whole under its emulator (Wine): one start
    # instead of one per case, and nothing runs while building. The program
    # carries its runtime, so it needs no DLL beside it.
    target_link_options(test_${name} PRIVATE -static)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
    return()
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${name}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
