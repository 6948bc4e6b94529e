// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLineSend.h"

#include "core/QSError.h"
#include "core/Toolkit.h"
#include "core/Utils.h"
#include "messaging/QSAccount.h"
#include "messaging/QSMessage.h"
#include "messaging/QSQuietHttpPoster.h"
#include "messaging/QSSavedTexts.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendHistory.h"
#include "messaging/QSSendOrder.h"
#include "messaging/Recipients.h"
#include "messaging/ScheduledSending.h"
#include "messaging/SendingSMS.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTextStream>

#include <memory>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace CommandLineSend {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Request
{
    QStringList To;
    std::optional<QString> Text;
    std::optional<QString> Template;
    bool Yes = false;
};

// Thrown for a command line that makes no send; the text says why.
struct BadArguments
{
    QString Why;
};

void PrintError(const QString &strText)
{
    QTextStream(stderr) << QStringLiteral("quillsend: ") << strText << Qt::endl;
}

// The value of "--name VALUE" or "--name=VALUE" at aArgs[i]; i moves past it.
std::optional<QString> OptionValue(const QStringList &aArgs, qsizetype &i, const QString &strName)
{
    const QString &strArg = aArgs[i];
    if (strArg == strName) {
        if (i + 1 >= aArgs.size())
            throw BadArguments{strName + QStringLiteral(" needs a value.")};
        return aArgs[++i];
    }
    if (strArg.startsWith(strName + QLatin1Char('=')))
        return strArg.mid(strName.size() + 1);
    return std::nullopt;
}

Request ParseArguments(const QStringList &aArgs)
{
    Request objRequest;
    for (qsizetype i = 0; i < aArgs.size(); ++i) {
        const QString &strArg = aArgs[i];
        if (strArg == QStringLiteral("--send"))
            continue;
        if (strArg == QStringLiteral("--yes")) {
            objRequest.Yes = true;
        } else if (std::optional<QString> strTo = OptionValue(aArgs, i, QStringLiteral("--to"))) {
            objRequest.To << *strTo;
        } else if (std::optional<QString> strText = OptionValue(aArgs, i, QStringLiteral("--text"))) {
            if (objRequest.Text)
                throw BadArguments{QStringLiteral("--text may be given once only.")};
            objRequest.Text = *strText;
        } else if (std::optional<QString> strName = OptionValue(aArgs, i, QStringLiteral("--template"))) {
            if (objRequest.Template)
                throw BadArguments{QStringLiteral("--template may be given once only.")};
            objRequest.Template = *strName;
        } else if (OptionValue(aArgs, i, QStringLiteral("--server")) ||
                   strArg.compare(QStringLiteral("usetestcountry"), Qt::CaseInsensitive) == 0) {
            // Read elsewhere: ServerAddress takes the server for this run, the
            // country table the test country.
        } else {
            throw BadArguments{QStringLiteral("Unknown argument: ") + strArg};
        }
    }
    if (objRequest.To.isEmpty())
        throw BadArguments{QStringLiteral("Give at least one recipient with --to.")};
    if (objRequest.Template && objRequest.Text)
        throw BadArguments{QStringLiteral("Give either --template or --text, not both.")};
    return objRequest;
}

// What standard input may hold: a message's longest text, each character
// in the longest UTF-8 form with its line break doubled, and room for the
// line breaks a script leaves at its end. More is refused unread.
constexpr qint64 kInputLimit = qint64(QSMessage::MaxMessageLength) * 4 + 4096;

// Standard input as UTF-8, without the line breaks it ends with.
QString ReadStandardInput()
{
    // Waiting for someone to type would be asking a question.
    if (::isatty(STDIN_FILENO))
        throw BadArguments{QStringLiteral("No text: give --text or pass the text on standard input.")};
    QFile objInput;
    if (!objInput.open(stdin, QIODevice::ReadOnly))
        throw BadArguments{QStringLiteral("Standard input cannot be read.")};
    const QByteArray bytInput = objInput.read(kInputLimit + 1);
    if (bytInput.size() > kInputLimit)
        throw BadArguments{QStringLiteral("The text on standard input is longer than a message can hold (%1 "
                                          "characters at most); nothing was sent.")
                               .arg(QSMessage::MaxLength())};
    QString strText = QString::fromUtf8(bytInput);
    while (strText.endsWith(QLatin1Char('\n')) || strText.endsWith(QLatin1Char('\r')))
        strText.chop(1);
    return strText;
}

// Whether a text waits on standard input beside --template. A pipe's writer
// starts with the program, so a short wait finds what it writes; an input
// that says nothing in that time (a terminal, cron's /dev/null, an idle pipe)
// is not read.
bool StandardInputHasText()
{
    if (::isatty(STDIN_FILENO))
        return false;
    constexpr int kWaitMilliseconds = 200;
    pollfd objPoll{STDIN_FILENO, POLLIN, 0};
    if (::poll(&objPoll, 1, kWaitMilliseconds) <= 0 || !(objPoll.revents & (POLLIN | POLLHUP)))
        return false;
    char chrFirst = 0;
    return ::read(STDIN_FILENO, &chrFirst, 1) > 0;
}

// The text saved under strName, as typed text would be checked.
QString SavedText(const QString &strName)
{
    if (StandardInputHasText())
        throw BadArguments{QStringLiteral("Give either --template or a text on standard input, not both.")};
    QSSavedTexts objTexts(QSSavedTexts::DefaultFileName());
    if (!objTexts.Open())
        throw BadArguments{QStringLiteral("The saved texts cannot be read: ") + objTexts.Error()};
    std::optional<QString> strText = objTexts.Text(strName);
    if (!strText)
        throw BadArguments{objTexts.Error().isEmpty() ? QStringLiteral("No text is saved as \"%1\".").arg(strName)
                                                      : objTexts.Error()};
    return *strText;
}

// The text as the Compose window's box would hand it to the send: every line
// break CR LF, and refused rather than cut or cleaned where the box would
// have changed it before the user's eyes.
QSMessage MakeMessage(QString strText)
{
    strText.replace(kCrLf, QStringLiteral("\n"));
    strText.replace(QLatin1Char('\n'), kCrLf);
    if (strText.isEmpty())
        throw BadArguments{QStringLiteral("Please enter a text message.")};
    QString strRejected;
    QSMessage::RemoveInvalidChars(strText, strRejected);
    if (!strRejected.isEmpty())
        throw BadArguments{QStringLiteral("Character ") + strRejected +
                           QStringLiteral(" not allowed in text messages!")};
    if (strText.size() > QSMessage::MaxLength())
        throw BadArguments{QStringLiteral("The text has %1 characters; a message holds at most %2.")
                               .arg(strText.size())
                               .arg(QSMessage::MaxLength())};
    QSMessage objMessage;
    objMessage.SetText(strText);
    return objMessage;
}

// The window-less poster, remembering how the send's post ended: the
// requests alone cannot tell a post that never went out from an answer that
// said nothing about them.
class RecordingPoster final : public QSHttpPoster
{
public:
    QSHttpPostResult Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                          const QString &strDescription) override
    {
        return Recorded([&] { return m_objQuiet.Post(strURL, strParameters, strWindowTitle, strDescription); });
    }
    QSHttpPostResult PostBody(const QString &strURL, const QByteArray &bytBody, const QString &strWindowTitle,
                              const QString &strDescription) override
    {
        return Recorded([&] { return m_objQuiet.PostBody(strURL, bytBody, strWindowTitle, strDescription); });
    }

    // Whether the last post reached the gateway and was answered; otherwise why not.
    bool Answered() const { return m_blnAnswered; }
    // The body reached the gateway, whether or not an answer came back.
    bool Delivered() const { return m_blnDelivered; }
    const QString &WhyNot() const { return m_strWhyNot; }
    const QString &Response() const { return m_strResponse; }

private:
    template <typename Fn> QSHttpPostResult Recorded(Fn fnPost)
    {
        m_blnAnswered = false;
        m_blnDelivered = false;
        m_strResponse.clear();
        try {
            QSHttpPostResult objResult = fnPost();
            m_blnAnswered = objResult.Succeeded();
            m_blnDelivered = objResult.BodyDelivered;
            m_strWhyNot = objResult.WhyFailed;
            m_strResponse = objResult.Response;
            return objResult;
        } catch (const QSError &) {
            // The send shows the address without the credentials it may hold.
            m_strWhyNot = QStringLiteral("the gateway's address was refused");
            throw;
        }
    }

    QSQuietHttpPoster m_objQuiet;
    bool m_blnAnswered = false;
    bool m_blnDelivered = false;
    QString m_strWhyNot;
    QString m_strResponse;
};

// Installs the poster for as long as it lives.
class InstalledPoster
{
public:
    explicit InstalledPoster(QSHttpPoster *objPoster) : m_objPrevious(QSHttpPoster::Install(objPoster)) {}
    ~InstalledPoster() { QSHttpPoster::Install(m_objPrevious); }
    InstalledPoster(const InstalledPoster &) = delete;
    InstalledPoster &operator=(const InstalledPoster &) = delete;

private:
    QSHttpPoster *m_objPrevious;
};

QSContactList ResolveAll(const QSPhoneBook &objPhoneBook, const QStringList &aTo)
{
    QSContactList objRecipients;
    QStringList aNames;
    for (const QString &strTo : aTo) {
        Recipients::Found enmFound = Recipients::Found::Nothing;
        try {
            enmFound = Recipients::Resolve(objPhoneBook, strTo, objRecipients);
        } catch (const QSError &objError) {
            throw BadArguments{QStringLiteral("\"") + strTo + QStringLiteral("\": ") + objError.Description()};
        }
        if (enmFound == Recipients::Found::TooLong)
            throw BadArguments{Recipients::TooLongText(strTo)};
        if (enmFound == Recipients::Found::Nothing)
            throw BadArguments{QStringLiteral("No contact, group or mobile number is called \"") + strTo +
                               QStringLiteral("\".")};
        aNames << strTo;
    }
    // What the send calls them, as the window would for one recipient.
    objRecipients.SetName(aNames.join(QStringLiteral(", ")));
    return objRecipients;
}

std::unique_ptr<QSPhoneBook> ReadPhoneBook()
{
    auto objPhoneBook = std::make_unique<QSPhoneBook>();
    const QString strFile = QSPhoneBook::DefaultFileName();
    // Without a file there is no one to find by name; numbers still work.
    if (!Utils::FileExists(strFile))
        return objPhoneBook;
    try {
        objPhoneBook->ReadPhoneBook(strFile);
    } catch (const QSError &objError) {
        PrintError(QStringLiteral("Problem reading from the phone book: ") + objError.Description());
    }
    return objPhoneBook;
}

enum class Outcome { Sent, NotSent, NotConfirmed };

// The gateway's reason for refusing the whole send, "" when it gave none.
QString RefusalReason(const RecordingPoster &objPoster)
{
    QString strError;
    qint16 intBalance = -1;
    QSMessageRequests aNone;
    if (SendingSMS::CheckGatewayResponse(objPoster.Response(), strError, intBalance, aNone) == SendingSMS::CodeSuccess)
        return QString();
    return strError;
}

int Send(const Request &objRequest)
{
    const QString strText = objRequest.Template ? SavedText(*objRequest.Template)
                            : objRequest.Text   ? *objRequest.Text
                                                : ReadStandardInput();
    const QSMessage objMessage = MakeMessage(strText);

    const QSAccount objAccount = QSAccount::Stored();
    if (objAccount.Username.isEmpty()) {
        PrintError(QStringLiteral("No account is set up. Enter your account details in Quillsend "
                                  "(Tools, Account Details) first."));
        return ExitNoAccount;
    }

    gCountries.LoadCountries();
    const std::unique_ptr<QSPhoneBook> objPhoneBook = ReadPhoneBook();
    const QSContactList objRecipients = ResolveAll(*objPhoneBook, objRequest.To);
    const QSSendOrder objOrder(objAccount, objRecipients, objMessage);

    RecordingPoster objPoster;
    InstalledPoster objInstalled(&objPoster);
    // The balance matters only where the cost alone does not ask already.
    if (!objRequest.Yes && objOrder.BalanceDecides()) {
        qint16 intBalance = -1;
        QString strError;
        SendingSMS::GetBalance(objAccount.Username, objAccount.Password, intBalance, strError);
    }
    // Never a question on a terminal: without --yes, the question is the refusal.
    const QSSendOutcome objOutcome = objOrder.Send([&](const QString &strQuestion) {
        if (!objRequest.Yes)
            PrintError(strQuestion + QStringLiteral(" Nothing was sent: add --yes to send."));
        return objRequest.Yes;
    });
    if (!objOutcome.Attempted) {
        if (objOrder.ListUnreadable())
            return ExitNoList;
        if (objOrder.NoOneLeft())
            return ExitNoOneLeft;
        return objOutcome.Declined ? ExitNeedsYes : ExitNotSent;
    }
    const QSMessageRequests &aRequests = objOutcome.Requests;
    const qint16 intRemaining = objOutcome.Balance;

    const QString strRefusal = objPoster.Answered() ? RefusalReason(objPoster) : QString();
    QTextStream objOut(stdout);
    qsizetype lngSent = 0, lngNotSent = 0, lngNotConfirmed = 0;
    qsizetype lngRecipients = 0;
    // Recipient by recipient, each with their own parts one after another.
    for (qsizetype lngAt = 0; lngAt < aRequests.size();) {
        const QSMessageRequest &objFirst = aRequests[lngAt];
        Outcome enmOutcome = Outcome::Sent;
        QString strReason;
        for (; lngAt < aRequests.size() && aRequests[lngAt].Name == objFirst.Name &&
               aRequests[lngAt].InternationalMobile == objFirst.InternationalMobile;
             ++lngAt) {
            const QSMessageRequest &objSent = aRequests[lngAt];
            if (!objPoster.Answered() && !objPoster.Delivered()) {
                ++lngNotSent;
                enmOutcome = Outcome::NotSent;
                strReason = objPoster.WhyNot();
            } else if (!objPoster.Answered() || !objSent.Response) {
                // No complete answer to a body the gateway holds, or no word on this
                // message in the answer: it may have been sent.
                ++lngNotConfirmed;
                if (enmOutcome == Outcome::Sent)
                    enmOutcome = Outcome::NotConfirmed;
            } else if (!objSent.Response->IsOK) {
                ++lngNotSent;
                if (enmOutcome != Outcome::NotSent)
                    strReason = !objSent.Response->Info.isEmpty() ? objSent.Response->Info
                                : !strRefusal.isEmpty()           ? strRefusal
                                                                  : QStringLiteral("refused by the gateway");
                enmOutcome = Outcome::NotSent;
            } else {
                ++lngSent;
            }
        }
        ++lngRecipients;
        QString strResult = QStringLiteral("Sent");
        if (enmOutcome == Outcome::NotSent)
            strResult = QStringLiteral("Not sent: ") + strReason;
        else if (enmOutcome == Outcome::NotConfirmed)
            strResult = QStringLiteral("Not confirmed");
        objOut << objFirst.Name << '\t' << objFirst.InternationalMobile << '\t' << strResult << '\n';
    }
    objOut << QStringLiteral("%1 of %2 %3 sent to %4 %5: %6 not sent, %7 not confirmed.")
                  .arg(lngSent)
                  .arg(aRequests.size())
                  .arg(aRequests.size() == 1 ? QStringLiteral("message") : QStringLiteral("messages"))
                  .arg(lngRecipients)
                  .arg(lngRecipients == 1 ? QStringLiteral("recipient") : QStringLiteral("recipients"))
                  .arg(lngNotSent)
                  .arg(lngNotConfirmed);
    if (intRemaining >= 0)
        objOut << QStringLiteral(" %1 messages remaining.").arg(intRemaining);
    objOut << Qt::endl;

    if (lngNotSent > 0)
        return ExitNotSent;
    return lngNotConfirmed > 0 ? ExitNotConfirmed : ExitSent;
}

// Every due send, each on its own line; a missed one is left for the window program to ask about.
int SendDue()
{
    const QStringList aArgs = Toolkit::Arguments();
    for (qsizetype i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == QStringLiteral("--send-due") || OptionValue(aArgs, i, QStringLiteral("--server")) ||
            aArgs[i].compare(QStringLiteral("usetestcountry"), Qt::CaseInsensitive) == 0)
            continue;
        throw BadArguments{QStringLiteral("--send-due takes no other argument: ") + aArgs[i]};
    }
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    // Run every minute by a timer: without a history there is nothing to send, and no file to make.
    if (!objStore.FileExists())
        return ExitSent;
    if (!objStore.Open()) {
        PrintError(QStringLiteral("The scheduled sends cannot be read: ") + objStore.Error());
        return ExitNoSchedule;
    }
    const QSAccount objAccount = QSAccount::Stored();
    if (objAccount.Username.isEmpty()) {
        PrintError(QStringLiteral("No account is set up. Enter your account details in Quillsend "
                                  "(Tools, Account Details) first."));
        return ExitNoAccount;
    }
    // Nothing is claimed while the list cannot be read: the sends stay due for the next run.
    const QString strListProblem = QSSendOrder::ListProblem();
    if (!strListProblem.isEmpty()) {
        PrintError(strListProblem);
        return ExitNoList;
    }
    RecordingPoster objPoster;
    InstalledPoster objInstalled(&objPoster);
    QTextStream objOut(stdout);
    bool blnAllSent = true;
    for (const ScheduledSending::Sent &objSent : ScheduledSending::SendDue(objStore, objAccount)) {
        const bool blnSent = objSent.Outcome.Succeeded();
        blnAllSent = blnAllSent && blnSent;
        objOut << objSent.Send.DueAt.toLocalTime().toString(Qt::ISODate) << '\t' << objSent.Send.RecipientNames()
               << '\t' << (blnSent ? QStringLiteral("Sent") : QStringLiteral("Not sent")) << Qt::endl;
    }
    return blnAllSent ? ExitSent : ExitNotSent;
}

} // namespace

bool IsDueAsked(const QStringList &aArguments)
{
    return aArguments.contains(QStringLiteral("--send-due"));
}

bool IsAsked(const QStringList &aArguments)
{
    return aArguments.contains(QStringLiteral("--send"));
}

const char *Usage()
{
    return "  --send           Send one message without opening a window, then exit:\n"
           "    --to R         a contact's or group's name from the phone book, or a mobile\n"
           "                   number; repeat for more recipients\n"
           "    --text T       the message; without it, the text is read from standard input;\n"
           "                   <name> and <first name> become each recipient's own name\n"
           "                   (left out where there is none); a number reached twice gets\n"
           "                   one message; a text too long for someone is refused, naming them;\n"
           "                   numbers on the do-not-text list (Tools, Do Not Text List) are\n"
           "                   left out, which the cost question tells (so it needs --yes)\n"
           "    --template N   the text saved as N in Tools > Templates, instead of --text\n"
           "                   or standard input (either beside it is refused)\n"
           "    --yes          send although it takes more messages than the balance, or\n"
           "                   more than Account Details asks about (10 unless set)\n"
           "                   (else nothing is sent)\n"
           "                   Prints one line per recipient (name, number, result) and a\n"
           "                   summary. Exit codes: 0 every message sent, 1 some not sent,\n"
           "                   2 bad arguments, 3 some not confirmed by the gateway (none\n"
           "                   refused), 4 no account set up, 5 the cost needs --yes,\n"
           "                   7 every recipient asked not to be texted, 8 the do-not-text list\n"
           "                   cannot be read (the history file is damaged, unreadable or\n"
           "                   from a newer version).\n"
           "  --send-due       Send every scheduled send that is due, then exit. One that\n"
           "                   is later than the grace period (12 hours unless set) is not\n"
           "                   sent: the window program asks about it at its next start.\n"
           "                   Exit codes: 0 every due send sent (or none due), 1 some not\n"
           "                   sent, 4 no account set up, 6 the scheduled sends cannot be read,\n"
           "                   8 the do-not-text list cannot be read (none is sent; they stay due).\n";
}

int Run()
{
    int lngExit = ExitNotSent;
    try {
        lngExit = IsDueAsked(Toolkit::Arguments()) ? SendDue() : Send(ParseArguments(Toolkit::Arguments()));
    } catch (const BadArguments &objBad) {
        PrintError(objBad.Why);
        lngExit = ExitBadArguments;
    } catch (const QSError &objError) {
        PrintError(objError.Description());
    }
    // The send is in the history before the program ends, also after a failure.
    QSSendHistory::Flush();
    // No event loop runs after the send: objects the network and keyring code
    // gave up for later deletion (replies, finished jobs) go now, not with the process.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return lngExit;
}

} // namespace CommandLineSend
