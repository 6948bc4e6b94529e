# Checks the control fields of the Debian package and that it carries no
# maintainer scripts or conffiles, so removing it leaves nothing behind:
#   cmake -DPACKAGE=.../quillsend.deb -DSCRATCH=... -P CheckPackage.cmake
set(strFailures)
function(qs_field strName strOut)
  execute_process(COMMAND dpkg-deb -f "${PACKAGE}" ${strName} OUTPUT_VARIABLE strValue
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${strOut} "${strValue}" PARENT_SCOPE)
endfunction()
function(qs_expect strName strPattern)
  qs_field(${strName} strValue)
  if(NOT strValue MATCHES "${strPattern}")
    set(strFailures "${strFailures}\n${strName}: '${strValue}' does not match '${strPattern}'" PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE strArchitecture
  OUTPUT_STRIP_TRAILING_WHITESPACE)
qs_expect(Package "^quillsend$")
qs_expect(Version "^2\\.3\\.138$")
qs_expect(Architecture "^${strArchitecture}$")
qs_expect(Section "^comm$")
qs_expect(Priority "^optional$")
qs_expect(Maintainer "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
qs_expect(Description "^[^\n]+\n [^\n]")
# The SVG plugins, which no linker sees, and the libraries the linker does:
# the computed ones carry versions.
qs_expect(Depends "(^|, )libqt6svg6(,|$)")
qs_expect(Depends "(^|, )libc6 \\(>= [^)]+\\)")
qs_expect(Depends "(^|, )libqt6widgets6[a-z0-9]* \\(>= [^)]+\\)")
qs_expect(Depends "(^|, )libsodium[0-9]+ \\(>= [^)]+\\)")

# The window system's plugin comes with whichever package holds it here.
execute_process(COMMAND dpkg-query -S "*/qt6/plugins/platforms/libqxcb.so" OUTPUT_VARIABLE strOwner
  RESULT_VARIABLE lngResult)
if(NOT lngResult EQUAL 0 OR NOT strOwner MATCHES "^([^:, ]+)")
  set(strFailures "${strFailures}\nNo installed package holds the xcb platform plugin")
else()
  qs_expect(Depends "(^|, )${CMAKE_MATCH_1}( |,|$)")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND dpkg-deb -e "${PACKAGE}" "${SCRATCH}" RESULT_VARIABLE lngResult)
file(GLOB strControl RELATIVE "${SCRATCH}" "${SCRATCH}/*")
list(SORT strControl)
if(NOT lngResult EQUAL 0 OR NOT strControl STREQUAL "control;md5sums")
  set(strFailures "${strFailures}\nControl members: '${strControl}', expected control and md5sums alone")
endif()

if(strFailures)
  message(FATAL_ERROR "${PACKAGE}:${strFailures}")
endif()
