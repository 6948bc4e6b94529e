// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/About.h"

#include "core/Toolkit.h"
#include "messaging/ServerAddress.h"
#include "ui/Controls.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// A label that looks and acts like a link; the target is opened by the caller.
QLabel *MakeLink(const QString &strName, const QString &strText, QWidget *objParent)
{
    // The href is only the fixed word "link": activating it reports that word through
    // linkActivated, and the handler connected by the caller picks the real address. The text is
    // escaped because the label is rich text, where a raw < or & would be read as markup.
    QLabel *lbl = Controls::NamedLabel(
        strName, QStringLiteral("<a href=\"link\">") + strText.toHtmlEscaped() + QStringLiteral("</a>"), objParent);
    lbl->setTextFormat(Qt::RichText);
    // Setting the flags by hand gives the link both mouse and keyboard access. Without the
    // keyboard flag it could not be reached by Tab.
    lbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return lbl;
}

} // namespace

About::About(QWidget *objParent) : QDialog(objParent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    auto *objLayout = new QGridLayout(this);

    auto *imgMainIcon = new QLabel(this);
    imgMainIcon->setObjectName(QStringLiteral("imgMainIcon"));
    // A null icon would give an empty pixmap and leave a blank corner, so the program's own named
    // icon stands in when the application has set none.
    QIcon objIcon = QApplication::windowIcon();
    if (objIcon.isNull())
        objIcon = Icons::Named(QStringLiteral("program"));
    imgMainIcon->setPixmap(objIcon.pixmap(48, 48));

    QLabel *lblVersion = Controls::NamedLabel(QStringLiteral("lblVersion"), VersionLine(), this);
    // A copy of the label's own font is changed, so family and size still follow the application's
    // style and only the weight differs.
    QFont objBold = lblVersion->font();
    objBold.setBold(true);
    lblVersion->setFont(objBold);
    QLabel *lblCopyright = Controls::NamedLabel(QStringLiteral("lblCopyright"), Toolkit::AppCopyright(), this);
    // QLabel guesses between plain and rich text by default; fixing the format shows the notice's
    // characters exactly as they are.
    lblCopyright->setTextFormat(Qt::PlainText);
    QLabel *lblPromptWebsite = Controls::NamedLabel(QStringLiteral("lblPromptWebsite"),
                                                    QStringLiteral("To find out more about this software:"), this);
    QLabel *lblLinkWeb = MakeLink(QStringLiteral("lblLinkWeb"), QStringLiteral("Visit the Quillsend website"), this);
    QLabel *lblPromptEmail = Controls::NamedLabel(QStringLiteral("lblPromptEmail"), QStringLiteral("Comments?"), this);
    QLabel *lblLinkEmail = MakeLink(QStringLiteral("lblLinkEmail"), QStringLiteral("Send us an email!"), this);

    auto *cmdClose = new QPushButton(QStringLiteral("OK"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    objLayout->addWidget(imgMainIcon, 0, 0, 2, 1, Qt::AlignTop);
    objLayout->addWidget(lblVersion, 0, 1, 1, 2);
    objLayout->addWidget(lblCopyright, 1, 1, 1, 2);
    objLayout->addWidget(lblPromptWebsite, 2, 1);
    objLayout->addWidget(lblLinkWeb, 2, 2);
    objLayout->addWidget(lblPromptEmail, 3, 1);
    objLayout->addWidget(lblLinkEmail, 3, 2);
    auto *objButtons = new QHBoxLayout;
    objButtons->addStretch(1);
    objButtons->addWidget(cmdClose);
    objLayout->addLayout(objButtons, 4, 0, 1, 3);
    // Column 2 takes the spare width, so the prompts in column 1 stay just wide enough and the
    // links begin right beside them.
    objLayout->setColumnStretch(2, 1);

    // The address is asked for on each click, not when the dialog is built.
    connect(lblLinkWeb, &QLabel::linkActivated, this, [] { Toolkit::OpenDocument(ServerAddress::WebsiteURL()); });
    connect(lblLinkEmail, &QLabel::linkActivated, this,
            [] { Toolkit::OpenDocument(QStringLiteral("mailto:") + ServerAddress::ContactEmail()); });
    connect(cmdClose, &QPushButton::clicked, this, &About::accept);
}

QString About::VersionLine()
{
    // The space before the comments is added even when they are empty, so the line may end in a
    // space.
    return Toolkit::AppTitle() + QStringLiteral(" Version ") + QString::number(Toolkit::AppMajor()) +
           QStringLiteral(".") + QString::number(Toolkit::AppMinor()) + QStringLiteral(".") +
           QString::number(Toolkit::AppRevision()) + QStringLiteral(" ") + Toolkit::AppComments();
}
