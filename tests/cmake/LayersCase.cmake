cmake_minimum_required(VERSION 3.25)
# cmake -DCASE=<name> -DFIXTURE=<layers/> -DWORK=<folder of the case's own> -DVYR_CMAKE_DIR=<cmake/>
#       -DGENERATOR=<the build's generator> -P LayersCase.cmake
# Builds the two-layer fixture with one fault (or none) and expects the layer
# checks to pass, or to fail and name the fault.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURE}/" DESTINATION "${WORK}/source")
set(options "")
if(CASE STREQUAL "sound")
  set(expect_configure "")
  set(expect_check "")
elseif(CASE STREQUAL "upward_include")
  file(WRITE "${WORK}/source/low/Reaches.cpp" "#include \"high/High.h\"\n\nint Reaches() { return High(); }\n")
  set(expect_configure "")
  set(expect_check "low/Reaches.cpp includes high/High.h, but its libraries (fixture_low, fixture_low_top) link none of high/")
elseif(CASE STREQUAL "upward_include_in_header")
  file(WRITE "${WORK}/source/low/LowView.h" "#pragma once\n#include \"high/High.h\"\n")
  set(expect_configure "")
  set(expect_check "low/LowView.h includes high/High.h")
elseif(CASE STREQUAL "sibling_include")
  # LowTop.cpp's library links nothing: Low.h is of its own folder, and so allowed.
  file(WRITE "${WORK}/source/low/LowTop.cpp" "#include \"low/Low.h\"\n\nint LowTop() { return 2; }\n")
  set(expect_configure "")
  set(expect_check "")
elseif(CASE STREQUAL "link_circle")
  set(options -DLINK_BACK=ON)
  set(expect_configure "reach themselves through their links: fixture_low, fixture_high")
elseif(CASE STREQUAL "folders_on_each_other")
  set(options -DLOW_TOP=ON)
  set(expect_configure "The libraries of (low/ and high/|high/ and low/) link each other's")
else()
  message(FATAL_ERROR "No such case: ${CASE}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/source" -B "${WORK}/build" -G "${GENERATOR}"
                        "-DVYR_CMAKE_DIR=${VYR_CMAKE_DIR}" ${options}
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " err "${err}")  # CMake wraps its messages
if(expect_configure)
  if(configured EQUAL 0 OR NOT err MATCHES "${expect_configure}")
    message(FATAL_ERROR "The configuration should have failed with \"${expect_configure}\":\n${out}\n${err}")
  endif()
  return()
endif()
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The configuration failed:\n${out}\n${err}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" "-DLAYERS=${WORK}/build/layers.cmake" "-DSOURCE=${WORK}/source"
                        -P "${VYR_CMAKE_DIR}/CheckLayerIncludes.cmake"
                RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(expect_check)
  string(FIND "${err}" "${expect_check}" at)
  if(checked EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "The check should have failed with \"${expect_check}\":\n${out}\n${err}")
  endif()
elseif(NOT checked EQUAL 0)
  message(FATAL_ERROR "The check failed:\n${out}\n${err}")
endif()
