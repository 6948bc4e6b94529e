# SPDX-FileCopyrightText: 2026 The Quillsend developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Run at install time, so the unit starts the program where this install
# puts it: the package's prefix, or the one given to cmake --install.
set(QS_FULL_BINDIR "${CMAKE_INSTALL_PREFIX}/${QS_INSTALL_BINDIR}")
set(QS_FULL_DATADIR "${CMAKE_INSTALL_PREFIX}/${QS_INSTALL_DATADIR}")
configure_file("${QS_UNIT_SOURCE}" "${QS_UNIT_TARGET}" @ONLY)
