# Configures the project with BUILD_TESTING off while GoogleTest and Google
# Benchmark cannot be found, and checks from CMake's trace of the project's own
# files that nothing asked for them, for cpp-httplib or for Qt's test module.
file(REMOVE_RECURSE ${WORK_DIR})
file(GLOB_RECURSE project_files ${SOURCE_DIR}/src/CMakeLists.txt ${SOURCE_DIR}/tests/CMakeLists.txt
     ${SOURCE_DIR}/bench/CMakeLists.txt)
list(APPEND project_files ${SOURCE_DIR}/CMakeLists.txt)
file(GLOB cmake_files ${SOURCE_DIR}/cmake/*.cmake)
set(trace_args)
foreach(file IN LISTS project_files cmake_files)
  list(APPEND trace_args --trace-source=${file})
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --trace-expand ${trace_args}
          --trace-redirect=${WORK_DIR}-trace.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring without the tests failed:\n${output}")
endif()
file(STRINGS ${WORK_DIR}-trace.txt asked 
     REGEX "\\):  (find_package|find_path|pkg_check_modules)\\(.*(GTest|benchmark|httplib|Test)")
if(asked)
  list(JOIN asked "\n" asked)
  message(FATAL_ERROR "configuring without the tests still asked for a test library:\n${asked}")
endif()
file(REMOVE_RECURSE ${WORK_DIR} ${WORK_DIR}-trace.txt)
