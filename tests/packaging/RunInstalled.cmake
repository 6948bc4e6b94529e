# Runs an installed program from where it was laid out: it answers --version,
# and, headless in a fresh profile, reaches its window. A country table it
# cannot find stops the start at a message box before the window is shown,
# so the run then times out instead.
#   cmake -DPROGRAM=.../bin/quillsend -DSCRATCH=... -P RunInstalled.cmake
execute_process(COMMAND "${PROGRAM}" --version RESULT_VARIABLE lngResult OUTPUT_VARIABLE strOutput
  ERROR_VARIABLE strError TIMEOUT 30)
if(NOT lngResult EQUAL 0 OR NOT strOutput STREQUAL "Quillsend 2.3.138\n")
  message(FATAL_ERROR "${PROGRAM} --version gave (${lngResult}) '${strOutput}' ${strError}")
endif()

# Nothing of the real user's is read or written, and no keyring is reached.
file(REMOVE_RECURSE "${SCRATCH}")
foreach(strFolder home config data cache state runtime)
  file(MAKE_DIRECTORY "${SCRATCH}/${strFolder}")
endforeach()
file(CHMOD "${SCRATCH}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} "${SCRATCH}/home")
set(ENV{XDG_CONFIG_HOME} "${SCRATCH}/config")
set(ENV{XDG_DATA_HOME} "${SCRATCH}/data")
set(ENV{XDG_CACHE_HOME} "${SCRATCH}/cache")
set(ENV{XDG_STATE_HOME} "${SCRATCH}/state")
set(ENV{XDG_RUNTIME_DIR} "${SCRATCH}/runtime")
set(ENV{DBUS_SESSION_BUS_ADDRESS} "unix:path=${SCRATCH}/no-bus")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{QS_EXIT_AFTER_FIRST_SHOW} 1)
execute_process(COMMAND "${PROGRAM}" WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE lngResult
  OUTPUT_VARIABLE strOutput ERROR_VARIABLE strError TIMEOUT 30)
if(NOT lngResult EQUAL 0 OR NOT strOutput STREQUAL "first-shown\n")
  message(FATAL_ERROR "${PROGRAM} did not reach its window (${lngResult}), so it found no country table "
    "or met another error at start:\n${strOutput}${strError}")
endif()
