# Installs the build into a fresh folder: cmake -DBUILD_DIR=... -DSCRATCH=... -P InstallPrefix.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix"
  RESULT_VARIABLE lngResult OUTPUT_VARIABLE strOutput ERROR_VARIABLE strOutput)
if(NOT lngResult EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${lngResult}):\n${strOutput}")
endif()
