# Packs the build as a Debian package and unpacks it into a scratch root, as
# dpkg would lay it out but under another folder:
#   cmake -DBUILD_DIR=... -DSCRATCH=... -P BuildPackage.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}/out"
  RESULT_VARIABLE lngResult OUTPUT_VARIABLE strOutput ERROR_VARIABLE strOutput)
if(NOT lngResult EQUAL 0)
  message(FATAL_ERROR "cpack failed (${lngResult}):\n${strOutput}")
endif()
file(GLOB strPackages "${SCRATCH}/out/quillsend_*.deb")
list(LENGTH strPackages lngPackages)
if(NOT lngPackages EQUAL 1)
  message(FATAL_ERROR "Expected one quillsend_*.deb, found: ${strPackages}\n${strOutput}")
endif()
file(COPY_FILE "${strPackages}" "${SCRATCH}/quillsend.deb")
execute_process(COMMAND dpkg-deb -x "${SCRATCH}/quillsend.deb" "${SCRATCH}/root"
  RESULT_VARIABLE lngResult ERROR_VARIABLE strOutput)
if(NOT lngResult EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed (${lngResult}): ${strOutput}")
endif()
