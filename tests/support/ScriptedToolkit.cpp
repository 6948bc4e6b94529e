// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScriptedToolkit.h"

#include <QCoreApplication>
#include <QTest>

// Plays the user at message boxes and file dialogs: the constructor installs the object as the
// toolkit's backend and keeps the one it displaced, which the destructor puts back. Box answers
// and file choices wait in two separate first-in, first-out queues, so a test fills them before it
// runs the code that asks. The order between a box and a file dialog is therefore not checked.
ScriptedToolkit::ScriptedToolkit() : m_objPrevious(Toolkit::SetBackend(this)) {}

ScriptedToolkit::~ScriptedToolkit()
{
    VerifyAllUsed();
    // Nested objects must go in reverse order of creation, or a backend that no longer exists is
    // put back.
    Toolkit::SetBackend(m_objPrevious);
}

ScriptedToolkit &ScriptedToolkit::Answer(Toolkit::Answer enmAnswer)
{
    m_answers.enqueue(enmAnswer);
    return *this;
}

ScriptedToolkit &ScriptedToolkit::ChooseFile(const QString &strPath)
{
    m_files.enqueue(strPath);
    return *this;
}

ScriptedToolkit &ScriptedToolkit::CancelFile()
{
    m_files.enqueue(std::nullopt);
    return *this;
}

void ScriptedToolkit::Clear()
{
    m_boxes.clear();
    m_dialogs.clear();
    m_opened.clear();
}

bool ScriptedToolkit::VerifyAllUsed()
{
    bool blnAllUsed = true;
    if (!m_answers.isEmpty()) {
        QTest::qFail(
            qPrintable(QStringLiteral("%1 queued message box answer(s) were never used").arg(m_answers.size())),
            __FILE__, __LINE__);
        // Emptied once reported, so a later call, such as the destructor's, does not fail again
        // for the same answers.
        m_answers.clear();
        blnAllUsed = false;
    }
    if (!m_files.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("%1 queued file dialog answer(s) were never used").arg(m_files.size())),
                     __FILE__, __LINE__);
        m_files.clear();
        blnAllUsed = false;
    }
    return blnAllUsed;
}

Toolkit::Answer ScriptedToolkit::ShowMessage(const Toolkit::MessageBox &objBox)
{
    m_boxes.append(objBox);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + Describe(objBox)), __FILE__, __LINE__);
        // qFail records the failure and returns, so the caller still needs an answer that fits the
        // buttons.
        return objBox.MsgButtons == Toolkit::Buttons::YesNo ? Toolkit::Answer::No : Toolkit::Answer::OK;
    }
    const Toolkit::Answer enmAnswer = m_answers.dequeue();
    // A Yes/No box takes anything but OK, other boxes only OK. No queued for an OK box fails the
    // test, yet No is still returned.
    const bool blnFits = objBox.MsgButtons == Toolkit::Buttons::YesNo ? enmAnswer != Toolkit::Answer::OK
                                                                      : enmAnswer == Toolkit::Answer::OK;
    if (!blnFits)
        QTest::qFail(qPrintable(QStringLiteral("scripted answer does not match the buttons of: ") + Describe(objBox)),
                     __FILE__, __LINE__);
    return enmAnswer;
}

bool ScriptedToolkit::ShowFileDialog(Toolkit::FileDialog &objDialog)
{
    // Copied before FileName is filled in, so Dialogs() shows what the caller asked for, not the
    // path chosen.
    m_dialogs.append(objDialog);
    if (m_files.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected file dialog: ") + objDialog.Title), __FILE__, __LINE__);
        return false;
    }
    // nullopt is a cancel and leaves FileName untouched; an empty path would count as a choice.
    const std::optional<QString> strChoice = m_files.dequeue();
    if (!strChoice)
        return false;
    objDialog.FileName = *strChoice;
    return true;
}

void ScriptedToolkit::SetBusy(bool blnBusy)
{
    // Counts changes from idle to busy: true, true, false, true gives 2.
    if (blnBusy && !m_blnBusy)
        ++m_lngBusyOn;
    m_blnBusy = blnBusy;
}

void ScriptedToolkit::DoEvents()
{
    QCoreApplication::processEvents();
}

bool ScriptedToolkit::OpenDocument(const QString &strTarget)
{
    m_opened.append(strTarget);
    return m_blnOpens;
}

QString Describe(const Toolkit::MessageBox &objBox)
{
    static const char *const icons[] = {"none", "information", "exclamation", "critical", "question"};
    // One arg() call fills all four places in a single pass, so a "%1" inside a caption or text
    // stays as it is.
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(objBox.Caption, QLatin1String(icons[int(objBox.MsgIcon)]),
             objBox.MsgButtons == Toolkit::Buttons::YesNo
                 ? (objBox.YesText.isEmpty() ? QStringLiteral("Yes") : objBox.YesText) + QLatin1Char('/') +
                       (objBox.NoText.isEmpty() ? QStringLiteral("No") : objBox.NoText)
                 : QStringLiteral("OK"),
             QString(objBox.Text).replace(QLatin1String("\r\n"), QLatin1String("\\r\\n")));
}
