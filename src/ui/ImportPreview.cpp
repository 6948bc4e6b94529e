// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ImportPreview.h"

#include "phonebook/QSPhoneBook.h"
#include "ui/ListColumns.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The file's groups named in the text of where the contacts go.
constexpr qint32 kNamedGroups = 8;

// Puts the number before the word form that fits it: 1 gives "1 contact found", while 0 and 2 give
// "0 contacts found" and "2 contacts found".
QString Counted(qint64 lngCount, const char *strOne, const char *strMany)
{
    return QString::number(lngCount) + QLatin1Char(' ') + QLatin1String(lngCount == 1 ? strOne : strMany);
}

} // namespace

// Fills every widget here, once. The contacts, the report and the receiving phone book are only
// read during construction and no reference to them is kept, so they need not outlive this call.
// The group name is copied, as UpdateDestination needs it later.
ImportPreview::ImportPreview(const QSPhoneBook &objContacts, const QSImportReport &objReport,
                             const QSPhoneBook &objInto, const QString &strGroupName, QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_strGroupName(strGroupName)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Import Preview"));
    setModal(true);

    lblSummary = new QLabel(Counted(objReport.lngContacts, "contact found", "contacts found") + QStringLiteral(", ") +
                                Counted(qint64(objReport.colSkipped.size()), "line skipped.", "lines skipped."),
                            this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));

    lblOtherNumbers = new QLabel(Counted(objReport.lngOtherNumbers, "contact has", "contacts have") +
                                     QStringLiteral(" more than one number; only the mobile number, or else the "
                                                    "first, is imported."),
                                 this);
    lblOtherNumbers->setObjectName(QStringLiteral("lblOtherNumbers"));
    lblOtherNumbers->setWordWrap(true);
    // The note about further numbers would only puzzle the user when no contact has them, so a
    // count of 0 hides it.
    lblOtherNumbers->setVisible(objReport.lngOtherNumbers > 0);

    lvwPreview = new QTreeWidget(this);
    lvwPreview->setObjectName(QStringLiteral("lvwPreview"));
    lvwPreview->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Mobile"), QStringLiteral("Groups")});
    lvwPreview->setRootIsDecorated(false);
    lvwPreview->setUniformRowHeights(true);
    ListColumns::RoomForAccents(lvwPreview);
    ListColumns::InstallCutCellToolTips(lvwPreview);
    lvwPreview->setSelectionMode(QAbstractItemView::NoSelection);
    const QSGroup *objAll = &objContacts.AllContacts();
    QList<QTreeWidgetItem *> colItems;
    for (const QSContactPtr &objContact : *objAll) {
        // Stops at kPreviewRows, so a file with 100,000 contacts still makes only 50 items; the
        // summary above takes its count from the report instead.
        if (colItems.size() == kPreviewRows)
            break;
        colItems << new QTreeWidgetItem({objContact->Name(), objContact->InternationalMobile(),
                                         objContact->GroupMembership().AsString(QStringLiteral("; "), objAll)});
    }
    // Added in one call once complete; the tree owns the items from here on.
    lvwPreview->addTopLevelItems(colItems);
    lvwPreview->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // The file's groups that have members, in the file's order; a file may
    // name thousands, so the text names the first few.
    QStringList colNames;
    qint32 lngFileGroups = 0;
    for (QSGroup *objGroup : objContacts.Groups()) {
        // The group of all contacts is left out, as it is not one the file's contacts could be put
        // into separately, and empty groups would receive nothing.
        if (objGroup == objAll || objGroup->Count() == 0)
            continue;
        // Counts past the limit although names are no longer collected, because the rest is given
        // as a number: 11 groups give 8 names and " and 3 more". A name the receiving phone book
        // lacks is marked " (new)".
        if (++lngFileGroups <= kNamedGroups)
            colNames << QLatin1Char('"') + objGroup->Name() + QLatin1Char('"') +
                            (objInto.Groups().Exists(objGroup->Name()) ? QString() : QStringLiteral(" (new)"));
    }
    m_strFileGroups = colNames.join(QStringLiteral(", "));
    if (lngFileGroups > kNamedGroups)
        m_strFileGroups +=
            QStringLiteral(" and ") + QString::number(lngFileGroups - kNamedGroups) + QStringLiteral(" more");
    chkFileGroups = new QCheckBox(QStringLiteral("&Also put the contacts into the groups named in the file"), this);
    chkFileGroups->setObjectName(QStringLiteral("chkFileGroups"));
    // Without such groups the box is both unticked and hidden, and the destination speaks of the
    // new group alone.
    m_blnFileGroups = lngFileGroups > 0;
    chkFileGroups->setChecked(m_blnFileGroups);
    chkFileGroups->setVisible(m_blnFileGroups);
    lblDestination = new QLabel(this);
    lblDestination->setObjectName(QStringLiteral("lblDestination"));
    lblDestination->setWordWrap(true);
    // Group names come from the file. As plain text, a name such as "<b>Work</b>" is shown as
    // written, where the label might otherwise take it for markup.
    lblDestination->setTextFormat(Qt::PlainText);
    // Connected after lblDestination exists and after the box has its first state, since the slot
    // writes to that label. The direct call then gives the first text.
    connect(chkFileGroups, &QCheckBox::toggled, this, &ImportPreview::UpdateDestination);
    UpdateDestination();

    lblSkipped = new QLabel(QStringLiteral("Skipped lines:"), this);
    lblSkipped->setObjectName(QStringLiteral("lblSkipped"));
    txtSkipped = new QPlainTextEdit(this);
    txtSkipped->setObjectName(QStringLiteral("txtSkipped"));
    txtSkipped->setReadOnly(true);
    txtSkipped->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString strSkipped;
    for (const QSImportReport::Skipped &objSkipped : objReport.colSkipped) {
        if (!strSkipped.isEmpty())
            strSkipped += u'\n';
        strSkipped += QStringLiteral("Line ") + QString::number(objSkipped.lngLine) + QStringLiteral(" (") +
                      objSkipped.strReason + QStringLiteral("): ") + objSkipped.strText;
    }
    txtSkipped->setPlainText(strSkipped);
    lblSkipped->setVisible(!objReport.colSkipped.empty());
    txtSkipped->setVisible(!objReport.colSkipped.empty());

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // No work is done on OK: the dialog only returns its result, and the caller then asks
    // IntoFileGroups().
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *objButtons = new QHBoxLayout;
    objButtons->addStretch(1);
    objButtons->addWidget(cmdOK);
    objButtons->addWidget(cmdCancel);
    auto *objLayout = new QVBoxLayout(this);
    objLayout->addWidget(lblSummary);
    objLayout->addWidget(lblOtherNumbers);
    objLayout->addWidget(lvwPreview, 3);
    objLayout->addWidget(chkFileGroups);
    objLayout->addWidget(lblDestination);
    objLayout->addWidget(lblSkipped);
    objLayout->addWidget(txtSkipped, 1);
    objLayout->addLayout(objButtons);
    resize(560, 420);
}

ImportPreview::~ImportPreview() = default;

// Tests m_blnFileGroups rather than the visibility of the box, which is also false before the
// dialog is shown and after it has closed.
bool ImportPreview::IntoFileGroups() const
{
    return m_blnFileGroups && chkFileGroups->isChecked();
}

// Rebuilds the whole sentence from the two stored texts at each toggle, so ticking and unticking
// never adds the groups twice.
void ImportPreview::UpdateDestination()
{
    QString strText = QStringLiteral("The contacts will go into the new group \"") + m_strGroupName + u'"';
    if (IntoFileGroups())
        strText += QStringLiteral(" and into the file's groups: ") + m_strFileGroups;
    lblDestination->setText(strText + u'.');
}
