// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Icons.h"

#include <QAbstractButton>
#include <QHash>
#include <QStyle>

namespace Icons {

QIcon Named(const QString &strName)
{
    // Theme names from the desktops' naming rules; an empty one where no
    // theme has a picture meaning the same.
    static const QHash<QString, QString> colThemeNames = {
        {QStringLiteral("program"), QStringLiteral("quillsend")},
        {QStringLiteral("contact"), QStringLiteral("avatar-default")},
        {QStringLiteral("group"), QStringLiteral("system-users")},
        {QStringLiteral("everyone"), QString()},
        {QStringLiteral("phonebook"), QStringLiteral("x-office-address-book")},
        {QStringLiteral("spreadsheet"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("tick"), QString()},
        {QStringLiteral("cross"), QString()},
        {QStringLiteral("do-not-text"), QString()},
        {QStringLiteral("question"), QString()},
        {QStringLiteral("mobile"), QStringLiteral("phone")},
        {QStringLiteral("new-contact"), QStringLiteral("contact-new")},
        {QStringLiteral("new-group"), QString()},
        {QStringLiteral("import"), QStringLiteral("document-import")},
    };
    const auto it = colThemeNames.constFind(strName);
    if (it == colThemeNames.cend())
        return QIcon();
    const QString strFile = QStringLiteral(":/icons/") + strName + QStringLiteral(".svg");
    QIcon objOurs(strFile);
    // Drawn to stand on a selected row as well; the style's tinted copy would blur it.
    objOurs.addFile(strFile, QSize(), QIcon::Selected);
    return it->isEmpty() ? objOurs : QIcon::fromTheme(*it, objOurs);
}

void SetDialogButtonIcon(QAbstractButton *cmdButton, const QString &strThemeName)
{
    // The style's own stand-ins are old bitmaps of another look; without the
    // theme's picture the button is clearer with its text alone.
    const bool blnWanted =
        cmdButton->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, cmdButton) != 0;
    cmdButton->setIcon(blnWanted && QIcon::hasThemeIcon(strThemeName) ? QIcon::fromTheme(strThemeName) : QIcon());
}

} // namespace Icons
