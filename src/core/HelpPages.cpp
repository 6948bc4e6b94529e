// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/HelpPages.h"
#include "core/Toolkit.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpPages {

// Looks on the disk afresh at each call, first beside the program and then in the data folder; an
// empty path is what turns the address over to the online page.
QString LocalHelpFile()
{
    const QString strPage = QStringLiteral("help/index.html");
    const QDir objAppDir(Toolkit::AppPath());
    QString strBeside = objAppDir.filePath(strPage);
    if (QFileInfo(strBeside).isFile())
        return strBeside;
    // cleanPath folds any ".." steps of the joined path, so they do not show up in the URL.
    QString strInstalled = QDir::cleanPath(objAppDir.filePath(QStringLiteral(QS_DATA_FROM_BIN "/") + strPage));
    if (QFileInfo(strInstalled).isFile())
        return strInstalled;
    return QString();
}

QString HelpAddress(const QString &strOnlineURL)
{
    const QString strLocal = LocalHelpFile();
    return strLocal.isEmpty() ? strOnlineURL : QUrl::fromLocalFile(strLocal).toString();
}

} // namespace HelpPages
