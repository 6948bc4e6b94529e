#include "ui/Icons.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace Icons {

QIcon Named(const QString &strName)
{
    struct Source
    {
        const char *strTheme;
        QStyle::StandardPixmap enmFallback;
    };
    static const QHash<QString, Source> colSources = {
        {QStringLiteral("contact"), {"avatar-default", QStyle::SP_FileIcon}},
        {QStringLiteral("group"), {"system-users", QStyle::SP_DirIcon}},
        {QStringLiteral("phonebook"), {"x-office-address-book", QStyle::SP_ComputerIcon}},
        {QStringLiteral("spreadsheet"), {"x-office-spreadsheet", QStyle::SP_FileDialogDetailedView}},
    };
    const auto it = colSources.constFind(strName);
    if (it == colSources.cend())
        return QIcon();
    const QIcon objThemed = QIcon::fromTheme(QLatin1String(it->strTheme));
    if (!objThemed.isNull())
        return objThemed;
    return QApplication::style()->standardIcon(it->enmFallback);
}

} // namespace Icons
