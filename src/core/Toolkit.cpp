// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Toolkit.h"

#include "core/QSInstalled.h"
#include "core/Version.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cmath>

namespace Toolkit {
namespace {

// Without a user interface a box is written to the error stream and the
// cautious answer is taken: OK, or No to a question.
class ConsoleBackend final : public Backend
{
public:
    Answer ShowMessage(const MessageBox &objBox) override
    {
        // The text is copied because replace() edits in place and objBox is const; Qt::endl also
        // flushes, so the message is out before the answer is returned.
        QTextStream(stderr) << objBox.Caption << ": "
                            << QString(objBox.Text).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
        return objBox.MsgButtons == Buttons::YesNo ? Answer::No : Answer::OK;
    }
    // The same result as a cancelled dialog, so callers take that path and objDialog stays as they
    // filled it.
    bool ShowFileDialog(FileDialog &) override { return false; }
    void SetBusy(bool) override {}
    void DoEvents() override { QCoreApplication::processEvents(); }
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return 96.0; }
};

// Defined before g_backend, which is given its address: objects of one source file are built in
// order and destroyed in reverse, so the console outlives its holder.
ConsoleBackend g_console;
QSInstalled<Backend> g_backend(&g_console);

} // namespace

Backend *SetBackend(Backend *objBackend)
{
    return g_backend.Install(objBackend);
}

// Looked up anew by each wrapper below instead of being stored, so a backend installed later
// serves the next call.
Backend &CurrentBackend()
{
    return *g_backend.Current();
}

Answer MsgBox(const QString &strText, Buttons enmButtons, Icon enmIcon, const QString &strCaption)
{
    // Filled by position, in the order of MessageBox's members; Text and Caption are both strings,
    // so swapping them would still compile. The last two stay empty to keep the plain button
    // captions.
    MessageBox objBox{strText, strCaption.isEmpty() ? AppTitle() : strCaption, enmIcon, enmButtons, {}, {}};
    return CurrentBackend().ShowMessage(objBox);
}

Answer Ask(const QString &strText, const QString &strYesText, const QString &strNoText, Icon enmIcon,
           const QString &strCaption)
{
    MessageBox objBox{strText,  strCaption.isEmpty() ? AppTitle() : strCaption, enmIcon, Buttons::YesNo, strYesText,
                      strNoText};
    return CurrentBackend().ShowMessage(objBox);
}

bool ShowFileDialog(FileDialog &objDialog)
{
    return CurrentBackend().ShowFileDialog(objDialog);
}
void SetBusy(bool blnBusy)
{
    CurrentBackend().SetBusy(blnBusy);
}
void DoEvents()
{
    CurrentBackend().DoEvents();
}
bool OpenDocument(const QString &strTarget)
{
    if (CurrentBackend().OpenDocument(strTarget))
        return true;
    // A backend that returns false must not report the failure itself, or the user gets the box
    // twice.
    ReportNotOpened(strTarget);
    return false;
}

void ReportNotOpened(const QString &strTarget)
{
    const QString strCrLf = QStringLiteral("\r\n");
    QString strText;
    // Tested before "://", which a mail link may also contain in its query. The seven characters
    // of "mailto:" and everything from "?" are cut: "mailto:NAME?subject=Hi" shows NAME.
    if (strTarget.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        // The address alone, which the user can paste into any mail program.
        const QString strAddress = strTarget.mid(7).section(QLatin1Char('?'), 0, 0);
        strText = QStringLiteral("No mail program could be started to write this message.") + strCrLf + strCrLf +
                  QStringLiteral("Please write to this address from your mail program:") + strCrLf + strAddress;
    } else if (strTarget.contains(QLatin1String("://"))) {
        strText = QStringLiteral("No web browser could be started to show this page.") + strCrLf + strCrLf +
                  QStringLiteral("Please open this address in your browser:") + strCrLf + strTarget;
    } else {
        strText = QStringLiteral("No program could be started to open this file.") + strCrLf + strCrLf +
                  QStringLiteral("Please open it by hand:") + strCrLf + strTarget;
    }
    MsgBox(strText, Buttons::OK, Icon::Exclamation);
}

QString AppTitle()
{
    return QStringLiteral("Quillsend");
}
int AppMajor()
{
    return AppVersion::Major;
}
int AppMinor()
{
    return AppVersion::Minor;
}
int AppRevision()
{
    return AppVersion::Revision;
}

QString AppVersionText()
{
    return QStringLiteral("%1.%2.%3").arg(AppMajor()).arg(AppMinor()).arg(AppRevision());
}

QString AppComments()
{
    return QString();
}

QString AppCopyright()
{
    return QStringLiteral("Copyright \u00A9 Orvanto. All rights reserved.");
}

QString AppPath()
{
    return QCoreApplication::applicationDirPath();
}

QStringList Arguments()
{
    return QCoreApplication::arguments().mid(1);
}

QString CommandLine()
{
    // Nothing is quoted: the arguments "a b" and "c" give "a b c", so use Arguments() where the
    // borders matter.
    return Arguments().join(QLatin1Char(' '));
}

int TwipsToPixels(double dblTwips)
{
    // Rounds to the nearest pixel, halves away from zero: at 96 dpi 1000 twips are 66.67, so 67.
    return static_cast<int>(std::lround(dblTwips * CurrentBackend().LogicalDpi() / 1440.0));
}

double PixelsToTwips(int lngPixels)
{
    // Not rounded, so pixels survive a round trip but twips may not: at 96 dpi 1000 twips become
    // 67 pixels, and those 1005 twips.
    return lngPixels * 1440.0 / CurrentBackend().LogicalDpi();
}

} // namespace Toolkit
