// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves again and again until it is killed, for tst_crashsafety. Each save
// writes a new generation number; a line "saved <n>" follows each save that
// returned, so the test knows which generations the file may hold.
//
//   crashsaver phonebook <file>   opens the phone book, then renames its first
//                                 and last contacts "Generation <n> first/last"
//   crashsaver settings           writes "Crash"/"Generation" in the settings
//                                 store (XDG_CONFIG_HOME)
//   crashsaver save-as-nobody <file>  as the user nobody: opens the phone
//                                 book, adds a contact and saves once
//
// The first line is "open <n>", the generation found at start; a failure
// prints "error <description>" and ends with status 2. The saving modes hold
// the program's instance lock, as the program does.

#include "PhoneBookTestData.h"
#include "core/QSError.h"
#include "core/QSInstanceLock.h"
#include "core/Settings.h"
#include "phonebook/QSPhoneBook.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString &strLine)
{
    std::fputs(qPrintable(strLine + u'\n'), stdout);
    std::fflush(stdout);
}

qint64 GenerationOf(const QString &strName)
{
    static const QRegularExpression rexGeneration(QStringLiteral("^Generation (\\d+) "));
    const QRegularExpressionMatch objMatch = rexGeneration.match(strName);
    return objMatch.hasMatch() ? objMatch.captured(1).toLongLong() : -1;
}

[[noreturn]] void SavePhoneBookForEver(const QString &strFile)
{
    PhoneBookTestData::UseTestCountries();
    QSPhoneBook objBook;
    objBook.OpenPhoneBook(strFile);
    QSGroup &objAll = objBook.AllContacts();
    if (objAll.Count() < 2)
        throw QSError(5, QStringLiteral("crashsaver"), QStringLiteral("too few contacts"));
    const QSContactPtr objFirst = objAll.Contacts().front();
    const QSContactPtr objLast = objAll.Contacts().back();
    qint64 lngGeneration = GenerationOf(objFirst->Name());
    Say(QStringLiteral("open %1").arg(lngGeneration));
    for (;;) {
        ++lngGeneration;
        objFirst->SetName(QStringLiteral("Generation %1 first").arg(lngGeneration));
        objLast->SetName(QStringLiteral("Generation %1 last").arg(lngGeneration));
        objBook.SavePhoneBook();
        Say(QStringLiteral("saved %1").arg(lngGeneration));
    }
}

[[noreturn]] void SaveSettingsForEver()
{
    const QString strSection = QStringLiteral("Crash");
    const QString strKey = QStringLiteral("Generation");
    qint64 lngGeneration = Settings::GetSetting(strSection, strKey, QStringLiteral("-1")).toLongLong();
    Say(QStringLiteral("open %1").arg(lngGeneration));
    for (;;) {
        ++lngGeneration;
        Settings::SaveSetting(strSection, strKey, QString::number(lngGeneration));
        Say(QStringLiteral("saved %1").arg(lngGeneration));
    }
}

// Root passes every permission check: the user nobody sees a read-only file as
// an ordinary user does.
int SaveAsNobody(const QString &strFile)
{
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        throw QSError(5, QStringLiteral("crashsaver"), QStringLiteral("cannot become nobody"));
    if (::access(QFile::encodeName(strFile).constData(), F_OK) != 0)
        throw QSError(5, QStringLiteral("crashsaver"), QStringLiteral("cannot reach ") + strFile);
    PhoneBookTestData::UseTestCountries();
    QSPhoneBook objBook;
    objBook.OpenPhoneBook(strFile);
    Say(QStringLiteral("open %1").arg(objBook.AllContacts().Count()));
    PhoneBookTestData::AddContact(objBook, QStringLiteral("Added"), 44, QStringLiteral("07700900999"));
    objBook.SavePhoneBook();
    Say(QStringLiteral("saved"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString strMode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString strFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    try {
        QSInstanceLock objInstance;
        if (strMode != u"save-as-nobody" && !objInstance.TryAcquire())
            throw QSError(5, QStringLiteral("crashsaver"), QStringLiteral("already running"));
        if (strMode == u"phonebook" && !strFile.isEmpty())
            SavePhoneBookForEver(strFile);
        if (strMode == u"settings")
            SaveSettingsForEver();
        if (strMode == u"save-as-nobody" && !strFile.isEmpty())
            return SaveAsNobody(strFile);
    } catch (const QSError &objError) {
        Say(QStringLiteral("error ") + objError.Description());
        return 2;
    }
    std::fputs("usage: crashsaver phonebook <file> | settings | save-as-nobody <file>\n", stderr);
    return 1;
}
