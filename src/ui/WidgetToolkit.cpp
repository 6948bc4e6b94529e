#include "ui/WidgetToolkit.h"

#include "ui/Icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

Toolkit::Answer WidgetToolkit::ShowMessage(const Toolkit::MessageBox &objBox)
{
    QMessageBox::Icon enmIcon = QMessageBox::NoIcon;
    switch (objBox.MsgIcon) {
    case Toolkit::Icon::Information: enmIcon = QMessageBox::Information; break;
    case Toolkit::Icon::Exclamation: enmIcon = QMessageBox::Warning; break;
    case Toolkit::Icon::Critical: enmIcon = QMessageBox::Critical; break;
    case Toolkit::Icon::Question: enmIcon = QMessageBox::Question; break;
    case Toolkit::Icon::None: break;
    }
    const bool blnYesNo = objBox.MsgButtons == Toolkit::Buttons::YesNo;
    QMessageBox dlg(enmIcon, objBox.Caption, QString(objBox.Text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    blnYesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, QApplication::activeWindow());
    dlg.setTextFormat(Qt::PlainText);
    if (blnYesNo && !objBox.YesText.isEmpty())
        dlg.button(QMessageBox::Yes)->setText(objBox.YesText);
    if (blnYesNo && !objBox.NoText.isEmpty())
        dlg.button(QMessageBox::No)->setText(objBox.NoText);
    for (QAbstractButton *cmdButton : dlg.buttons())
        Icons::SetDialogButtonIcon(cmdButton, dlg.standardButton(cmdButton) == QMessageBox::No
                                                  ? QStringLiteral("dialog-cancel")
                                                  : QStringLiteral("dialog-ok"));
    // A busy pointer must not hide that the program now waits for the user.
    if (m_blnBusy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int lngResult = dlg.exec();
    if (m_blnBusy)
        QApplication::restoreOverrideCursor();
    if (!blnYesNo)
        return Toolkit::Answer::OK;
    return lngResult == QMessageBox::Yes ? Toolkit::Answer::Yes : Toolkit::Answer::No;
}

QStringList WidgetToolkit::NameFilters(const QString &strFilter)
{
    const QStringList parts = strFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString strPatterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        QString strDescription = parts[i].trimmed();
        // Qt reads the patterns from the last parentheses; keep a description
        // that already shows them as it is.
        const qsizetype lngOpen = strDescription.lastIndexOf(QLatin1Char('('));
        if (lngOpen >= 0 && strDescription.endsWith(QLatin1Char(')')))
            strDescription.truncate(lngOpen);
        filters << QStringLiteral("%1 (%2)").arg(strDescription.trimmed(), strPatterns);
    }
    return filters;
}

bool WidgetToolkit::ShowFileDialog(Toolkit::FileDialog &objDialog)
{
    QFileDialog dlg(QApplication::activeWindow(), objDialog.Title, objDialog.InitDir);
    dlg.setAcceptMode(objDialog.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(objDialog.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !objDialog.OverwritePrompt);
    const QStringList filters = NameFilters(objDialog.Filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        const int lngIndex = qBound(1, objDialog.FilterIndex, int(filters.size())) - 1;
        dlg.selectNameFilter(filters[lngIndex]);
    }
    if (!objDialog.FileName.isEmpty())
        dlg.selectFile(objDialog.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    objDialog.FileName = dlg.selectedFiles().constFirst();
    objDialog.FilterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

void WidgetToolkit::SetBusy(bool blnBusy)
{
    if (blnBusy == m_blnBusy)
        return;
    m_blnBusy = blnBusy;
    if (blnBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetToolkit::DoEvents()
{
    QCoreApplication::processEvents();
}

bool WidgetToolkit::OpenDocument(const QString &strTarget)
{
    const QUrl url(strTarget);
    const bool blnUrl = !url.scheme().isEmpty() && url.scheme().size() > 1; // "C:" is no scheme
    return QDesktopServices::openUrl(blnUrl ? url : QUrl::fromLocalFile(strTarget));
}

double WidgetToolkit::LogicalDpi() const
{
    const QScreen *objScreen = QGuiApplication::primaryScreen();
    return objScreen ? objScreen->logicalDotsPerInch() : 96.0;
}
