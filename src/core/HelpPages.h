// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where the help commands send the user: the help page that comes with the
// program when it is there, else the maker's online page.
namespace HelpPages {

// "help/index.html" beside the program (the build), else in the program's
// data folder of the same prefix (installed); "" when neither is there.
QString LocalHelpFile();
// The local help page as a file URL, or strOnlineURL without one.
QString HelpAddress(const QString &strOnlineURL);

} // namespace HelpPages
