// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Accessibility.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace Accessibility {

QString SpokenCaption(const QString &strCaption)
{
    QString strSpoken;
    strSpoken.reserve(strCaption.size());
    // "Save && &Close:" becomes "Save & Close:" here: the first & of the pair adds the second and
    // steps past it, so that one is not taken for a mark. A lone & is dropped, even at the end.
    for (qsizetype i = 0; i < strCaption.size(); ++i) {
        if (strCaption.at(i) == QLatin1Char('&')) {
            if (i + 1 < strCaption.size() && strCaption.at(i + 1) == QLatin1Char('&'))
                strSpoken += strCaption.at(++i);
            continue;
        }
        strSpoken += strCaption.at(i);
    }
    strSpoken = strSpoken.trimmed();
    // Trimming first finds a colon followed by spaces; trimming again removes a space before it,
    // as in "Name :".
    if (strSpoken.endsWith(QLatin1Char(':')))
        strSpoken.chop(1);
    return strSpoken.trimmed();
}

void NameBuddyAfterLabel(const QLabel *lbl)
{
    QWidget *objBuddy = lbl->buddy();
    if (!objBuddy)
        return;
    const QString strName = SpokenCaption(lbl->text());
    objBuddy->setAccessibleName(strName);
    // lineEdit() is null for a combo box that is not editable.
    if (auto *cbo = qobject_cast<QComboBox *>(objBuddy); cbo && cbo->lineEdit())
        cbo->lineEdit()->setAccessibleName(strName);
}

} // namespace Accessibility
