# SPDX-FileCopyrightText: 2026 The Quillsend developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that each screenshot named in QS_METAINFO_FILE is a picture in the
# tree QS_TREE_DIR. Included by the build and run on its own by the tests:
#   cmake -DQS_METAINFO_FILE=... -DQS_TREE_DIR=... -P CheckScreenshots.cmake
# The metainfo's screenshots are published from the repository: the part of
# each address past the publishing prefix is the picture's path in the tree.
# A picture renamed or never committed fails here, not in a software centre.
set(QS_SCREENSHOT_PREFIX "https://git.orvanto.example/quillsend/quillsend/raw/main/")
file(READ "${QS_METAINFO_FILE}" QS_METAINFO)
string(REGEX MATCHALL "<image[^>]*>[^<]*</image>" QS_SCREENSHOT_IMAGES "${QS_METAINFO}")
if(NOT QS_SCREENSHOT_IMAGES)
  message(FATAL_ERROR "The metainfo names no screenshot")
endif()
foreach(image IN LISTS QS_SCREENSHOT_IMAGES)
  string(REGEX REPLACE "^<image[^>]*>[ \t\r\n]*([^< \t\r\n]*)[ \t\r\n]*</image>$" "\\1" url "${image}")
  string(FIND "${url}" "${QS_SCREENSHOT_PREFIX}" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "Screenshot ${url} is not published under ${QS_SCREENSHOT_PREFIX}")
  endif()
  string(LENGTH "${QS_SCREENSHOT_PREFIX}" prefix_length)
  string(SUBSTRING "${url}" ${prefix_length} -1 tree_path)
  if(tree_path STREQUAL "" OR tree_path MATCHES "(^|/)\\.\\.(/|$)" OR NOT EXISTS ${QS_TREE_DIR}/${tree_path}
     OR IS_DIRECTORY ${QS_TREE_DIR}/${tree_path})
    message(FATAL_ERROR "Screenshot ${url} names ${tree_path}, which is not a picture in the tree")
  endif()
  # Software centres show PNG and JPEG.
  file(READ ${QS_TREE_DIR}/${tree_path} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "89504e47" AND NOT magic MATCHES "^ffd8ff")
    message(FATAL_ERROR "Screenshot ${url} names ${tree_path}, which is neither a PNG nor a JPEG picture")
  endif()
endforeach()
