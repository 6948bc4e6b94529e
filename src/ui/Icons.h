// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QString>

class QAbstractButton;

// The program's pictures by their names: "program", "contact", "group",
// "everyone", "phonebook", "spreadsheet", "tick", "cross", "question",
// "mobile" and the toolbar's "new-contact", "new-group" and "import". The
// desktop's icon theme gives them where it has them; the program's own
// drawings stand in otherwise.
namespace Icons {

// A null icon for a name not listed above.
QIcon Named(const QString &strName);

// Gives a dialog button the icon of the desktop's theme when the style asks
// for icons on dialog buttons and the theme has one, and none otherwise.
void SetDialogButtonIcon(QAbstractButton *cmdButton, const QString &strThemeName);

} // namespace Icons
