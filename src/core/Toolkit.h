// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The one layer through which the program talks to the desktop: message
// boxes, file dialogs, the busy pointer, pending events, opening URLs and
// documents, and the application's own facts. Model code asks the user
// through here and never through a widget class.
//
// The work is done by a Backend. The UI installs the widget backend at start;
// without one a quiet console backend answers (the model's own tests). Tests
// install a scripted backend that records what the user would see and gives
// the answers the test chose.
namespace Toolkit {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { OK, YesNo };
enum class Answer { OK, Yes, No };

struct MessageBox
{
    QString Text; // CR LF breaks lines
    QString Caption;
    Icon MsgIcon = Icon::None;
    Buttons MsgButtons = Buttons::OK;
    // Captions of a YesNo box's two buttons where "Yes" and "No" would not
    // say what they do; empty keeps those. The answers stay Yes and No.
    QString YesText;
    QString NoText;
};

struct FileDialog
{
    bool Save = false;
    QString Title;
    // Pairs of description and pattern, all joined by "|"; the patterns of
    // one pair are joined by ";" ("Text files (*.txt)|*.txt|All files|*.*").
    QString Filter;
    int FilterIndex = 1; // 1-based pair chosen first
    QString FileName;    // initial name or folder in; the chosen full path out
    QString InitDir;
    bool FileMustExist = false;
    bool HideReadOnly = false;
    bool OverwritePrompt = false;
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual Answer ShowMessage(const MessageBox &objBox) = 0;
    // false when the user cancelled; other failures raise QSError.
    virtual bool ShowFileDialog(FileDialog &objDialog) = 0;
    virtual void SetBusy(bool blnBusy) = 0;
    virtual void DoEvents() = 0;
    // false when no handler could be started for the target.
    virtual bool OpenDocument(const QString &strTarget) = 0;
    virtual double LogicalDpi() const = 0;
};

// Installs a backend (not owned) and returns the one it replaces; nullptr
// goes back to the console backend.
Backend *SetBackend(Backend *objBackend);
Backend &CurrentBackend();

// A message box with the application title as caption unless one is given.
Answer MsgBox(const QString &strText, Buttons enmButtons = Buttons::OK, Icon enmIcon = Icon::None,
              const QString &strCaption = QString());
// A question whose Yes and No buttons carry strYesText and strNoText.
Answer Ask(const QString &strText, const QString &strYesText, const QString &strNoText, Icon enmIcon = Icon::Question,
           const QString &strCaption = QString());
bool ShowFileDialog(FileDialog &objDialog);
void SetBusy(bool blnBusy);
void DoEvents();
// Opens a web page, mail link or document with the desktop's handler. When
// none can be started (no browser or launcher is set up), a box tells the
// user so, with the address to open by hand, and false is returned.
bool OpenDocument(const QString &strTarget);
// That box, also for a backend that learns of the failure later.
void ReportNotOpened(const QString &strTarget);

// Turns the busy pointer on for as long as it lives.
class BusyPointer
{
public:
    BusyPointer() { SetBusy(true); }
    ~BusyPointer() { SetBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// The application.
QString AppTitle();
int AppMajor();
int AppMinor();
int AppRevision();
QString AppVersionText(); // "2.3.138"
QString AppComments();    // the version comments: none in this version
QString AppCopyright();
QString AppPath();       // folder of the executable, without a trailing separator
QString CommandLine();   // the arguments after the program name, joined by spaces
QStringList Arguments(); // the same, one by one

// Window measures are kept in twips (1/1440 inch): 15 twips a pixel at 96 dpi.
int TwipsToPixels(double dblTwips);
double PixelsToTwips(int lngPixels);

} // namespace Toolkit
