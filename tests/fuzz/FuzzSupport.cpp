// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FuzzSupport {
namespace {

// Filled by Setup and emptied by its exit handler; destroying the QTemporaryDir deletes the folder
// with its contents.
std::unique_ptr<QTemporaryDir> g_objScratch;

} // namespace

// Doesn't return: abort ends the process with a signal a fuzzer records as a crash. It also skips
// exit handlers, so the scratch folder stays on disk after a failure.
void Fail(const char *szWhat, const QString &strDetail)
{
    std::fprintf(stderr, "\nBROKEN INVARIANT: %s\n", szWhat);
    if (!strDetail.isEmpty())
        std::fprintf(stderr, "  %s\n", strDetail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void Setup()
{
    static bool blnDone = false;
    if (blnDone)
        return;
    blnDone = true;
    // QCoreApplication keeps a reference to argc and the argv pointer, so these must be static to
    // outlive this call.
    static int lngArgc = 1;
    static char szName[] = "fuzz";
    static char *arrArgv[] = {szName, nullptr};
    new QCoreApplication(lngArgc, arrArgv); // lives for the whole run
    // Memory-backed when there is one: the phone book targets write a file a run.
    const QString strBase = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_objScratch = std::make_unique<QTemporaryDir>(strBase + QStringLiteral("/qs-fuzz-XXXXXX"));
    Check(g_objScratch->isValid(), "a scratch folder can be made");
    std::atexit([] { g_objScratch.reset(); });
}

// Every call empties the same folder, so files from an earlier call are gone after the next one.
// Subfolders are left alone.
QString ScratchFolder()
{
    Setup();
    QDir objDir(g_objScratch->path());
    for (const QString &strName : objDir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        objDir.remove(strName);
    return objDir.path();
}

// Replaces old content; the file closes on return, which flushes it for a following ReadFile.
void WriteFile(const QString &strPath, const QByteArray &bytContent)
{
    QFile objFile(strPath);
    Check(objFile.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file can be written", strPath);
    Check(objFile.write(bytContent) == bytContent.size(), "the scratch file is written whole", strPath);
}

QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    Check(objFile.open(QIODevice::ReadOnly), "a written file can be read", strPath);
    return objFile.readAll();
}

// Reads little-endian pairs: 41 00 gives "A". An odd last byte is dropped, so 5 bytes give 2
// units.
QString Utf16Text(const QByteArray &bytInput)
{
    QString strText(bytInput.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < strText.size(); ++i) {
        // Without the unsigned casts, a low byte from 0x80 up would sign-extend and overwrite the
        // high byte.
        strText[i] = QChar(char16_t(static_cast<unsigned char>(bytInput[2 * i]) |
                                    static_cast<unsigned char>(bytInput[2 * i + 1]) << 8));
    }
    // Valid pairs are skipped whole; a lone surrogate becomes U+FFFD, so D800 0041 turns into FFFD
    // 0041.
    for (qsizetype i = 0; i < strText.size(); ++i) {
        if (strText[i].isHighSurrogate() && i + 1 < strText.size() && strText[i + 1].isLowSurrogate())
            ++i;
        else if (strText[i].isSurrogate())
            strText[i] = QChar::ReplacementCharacter;
    }
    return strText;
}

// The first byte picks the decoding and is not part of the text: "0" (48) gives Latin-1, "1"
// UTF-16, "2" UTF-8.
QString MixedText(const QByteArray &bytInput)
{
    if (bytInput.isEmpty())
        return QString();
    const QByteArray bytRest = bytInput.sliced(1);
    switch (static_cast<unsigned char>(bytInput[0]) % 3) {
    case 0: return QString::fromLatin1(bytRest);
    case 1: return Utf16Text(bytRest);
    default: break;
    }
    // The flag keeps a leading byte order mark as U+FEFF, which the decoder would otherwise drop.
    QStringDecoder objDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return objDecoder(bytRest);
}

Stopwatch::~Stopwatch()
{
    const qint64 lngMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(m_tmLongest).count();
    // The cast truncates, so a fraction of a millisecond over the limit still passes.
    if (m_lngInputBytes < kTimedBytes && lngMilliseconds > kMaxMilliseconds) {
        Fail("an input under 1 MB is handled in time linear in its size",
             QStringLiteral("one operation on %1 bytes took %2 ms (limit %3 ms)")
                 .arg(m_lngInputBytes)
                 .arg(lngMilliseconds)
                 .arg(kMaxMilliseconds));
    }
}

} // namespace FuzzSupport
