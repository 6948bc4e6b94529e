// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WidgetToolkit.h"

#include "ui/Icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

// Carries out with Qt widgets what Toolkit asks for: message boxes, file dialogs, the busy
// pointer, and opening documents. Requests are translated into Qt's terms and the results back
// into Toolkit's. SetBusy records its state in m_blnBusy, which ShowMessage reads to show a normal
// pointer while it waits. OpenDocument may return before the outcome is known, in which case a
// failure is reported later through Toolkit::ReportNotOpened.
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
    // Otherwise Qt guesses the format, and a text that looks like markup would be rendered instead
    // of shown as written.
    dlg.setTextFormat(Qt::PlainText);
    // An address in a box can be copied.
    dlg.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Only the caption changes; the button is still the standard Yes, so the result can be
    // compared below.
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
    // Qt stacks override pointers: the arrow lies on top of the busy one while the box is open,
    // and taking it off brings the busy one back.
    const int lngResult = dlg.exec();
    if (m_blnBusy)
        QApplication::restoreOverrideCursor();
    // A box with only OK has one answer, however it was closed. In a Yes/No box anything but Yes
    // counts as No.
    if (!blnYesNo)
        return Toolkit::Answer::OK;
    return lngResult == QMessageBox::Yes ? Toolkit::Answer::Yes : Toolkit::Answer::No;
}

// Turns pairs of description and patterns into Qt's form. "Text files (*.txt;*.log)|*.txt;*.log"
// loses its own brackets and becomes "Text files (*.txt *.log)".
QStringList WidgetToolkit::NameFilters(const QString &strFilter)
{
    const QStringList parts = strFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs; a last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString strPatterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        QString strDescription = parts[i].trimmed();
        // Qt reads the patterns from the last parentheses; keep a description
        // that already shows them as it is.
        const qsizetype lngOpen = strDescription.lastIndexOf(QLatin1Char('('));
        if (lngOpen >= 0 && strDescription.endsWith(QLatin1Char(')')))
            strDescription.truncate(lngOpen);
        // Both values go into one arg call, so a percent sign in the description is not taken for
        // a placeholder.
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
        // FilterIndex counts from 1. With two filters, 0 gives the first and 5 gives the second,
        // so the list access stays in range.
        const int lngIndex = qBound(1, objDialog.FilterIndex, int(filters.size())) - 1;
        dlg.selectNameFilter(filters[lngIndex]);
    }
    if (!objDialog.FileName.isEmpty())
        dlg.selectFile(objDialog.FileName);
    // On cancel the caller's FileName and FilterIndex are left untouched.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    objDialog.FileName = dlg.selectedFiles().constFirst();
    // Goes back to counting from 1; 0 means the chosen filter is not in the list, as when no
    // filters were given.
    objDialog.FilterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

void WidgetToolkit::SetBusy(bool blnBusy)
{
    // Calls do not nest: a repeated true adds no second pointer, and the first false ends the busy
    // state. This keeps Qt's pointer stack balanced.
    if (blnBusy == m_blnBusy)
        return;
    m_blnBusy = blnBusy;
    if (blnBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Handlers run inside this call, so the caller's state may have changed by the time it returns.
void WidgetToolkit::DoEvents()
{
    QCoreApplication::processEvents();
}

namespace {

// Counts the xdg-open processes being watched; each one is taken off by exactly one of the two
// handlers in OpenDocument.
int g_lngWatchedOpens = 0;

// Sandboxed, Qt opens through the desktop portal, which reports its own failures.
bool InSandbox()
{
    // Flatpak places this file at the root of its sandbox, and snap sets SNAP for the programs it
    // runs.
    return QFile::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

} // namespace

// Where xdg-open is watched, true means only that the attempt was begun. A target without a
// scheme, such as "report.pdf", is taken as a local file.
bool WidgetToolkit::OpenDocument(const QString &strTarget)
{
    const QUrl url(strTarget);
    const bool blnUrl = !url.scheme().isEmpty() && url.scheme().size() > 1; // "C:" is no scheme
    const QUrl objTarget = blnUrl ? url : QUrl::fromLocalFile(strTarget);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt counts a page opened once xdg-open has started, but xdg-open fails
    // later where no browser is set up: run it here and watch how it ends.
    const QString strLauncher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!strLauncher.isEmpty() && !InSandbox()) {
        // Has to outlive this call, so the application owns it until one of the handlers deletes
        // it.
        auto *objProcess = new QProcess(qApp);
        objProcess->setProgram(strLauncher);
        objProcess->setArguments({objTarget.isLocalFile() ? objTarget.toLocalFile() : objTarget.toString()});
        // The launcher gets no input to wait for, while its output goes to this program's own
        // channels.
        objProcess->setStandardInputFile(QProcess::nullDevice());
        objProcess->setProcessChannelMode(QProcess::ForwardedChannels);
        ++g_lngWatchedOpens;
        QObject::connect(objProcess, &QProcess::finished, objProcess,
                         [objProcess, strTarget](int lngExitCode, QProcess::ExitStatus enmStatus) {
                             --g_lngWatchedOpens;
                             objProcess->deleteLater();
                             if (lngExitCode != 0 || enmStatus != QProcess::NormalExit)
                                 Toolkit::ReportNotOpened(strTarget);
                         });
        QObject::connect(objProcess, &QProcess::errorOccurred, objProcess,
                         [objProcess, strTarget](QProcess::ProcessError enmError) {
                             // Other errors, such as a crash, are followed by finished, which does
                             // the clean-up; handling them here too would lower the count twice.
                             // After a failed start finished never comes.
                             if (enmError != QProcess::FailedToStart)
                                 return;
                             --g_lngWatchedOpens;
                             objProcess->deleteLater();
                             Toolkit::ReportNotOpened(strTarget);
                         });
        // Started after both connections are made, so that an early failure is not missed.
        objProcess->start();
        return true;
    }
#endif
    // Used on other platforms, in a sandbox, and where xdg-open is not installed.
    return QDesktopServices::openUrl(objTarget);
}

int WidgetToolkit::WatchedOpens()
{
    return g_lngWatchedOpens;
}

double WidgetToolkit::LogicalDpi() const
{
    const QScreen *objScreen = QGuiApplication::primaryScreen();
    // Falls back to 96, the usual desktop value, when no screen is present.
    return objScreen ? objScreen->logicalDotsPerInch() : 96.0;
}
