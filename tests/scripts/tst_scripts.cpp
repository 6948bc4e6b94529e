// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs two developer scripts against small shell programs written into a temporary folder and
// checks that both configure the same build. The test writes the programs, puts their folder first
// in PATH and gives each script its own log file. RunScript starts a script and turns a failed
// start, a timeout or a bad exit into a message, with an empty string for success. The verdict
// comes from comparing the two logs, so the programs must be in place before the first run.
bool WriteProgram(const QString &strPath, const QByteArray &strText)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly) || objFile.write(strText) != strText.size())
        return false;
    // Closed before anything runs it, since Linux refuses to execute a file that is still open for
    // writing.
    objFile.close();
    return objFile.setPermissions(objFile.permissions() | QFile::ExeOwner | QFile::ReadOwner);
}

} // namespace

// The developer scripts, run with stand-ins for the tools they drive.
class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void runAndTestShareOneBuildFolder();

private:
    QString RunScript(const QString &strScript, const QStringList &strArguments, const QString &strLog,
                      QProcessEnvironment objEnvironment);
};

// Empty when the script ran through, else what went wrong.
QString TestScripts::RunScript(const QString &strScript, const QStringList &strArguments, const QString &strLog,
                               QProcessEnvironment objEnvironment)
{
    // The environment came in by value, so this log path stays with one run and the caller can
    // pass the same environment again.
    objEnvironment.insert(QStringLiteral("QS_FAKE_LOG"), strLog);
    QProcess objProcess;
    objProcess.setProcessEnvironment(objEnvironment);
    objProcess.start(QStringLiteral(QS_SOURCE_DIR "/") + strScript, strArguments);
    if (!objProcess.waitForStarted())
        return strScript + QStringLiteral(" did not start: ") + objProcess.errorString();
    if (!objProcess.waitForFinished(30000)) {
        objProcess.kill();
        objProcess.waitForFinished();
        return strScript + QStringLiteral(" timed out");
    }
    // An exit code means something only after a normal exit, so a crashed script counts as failed
    // whatever its code.
    if (objProcess.exitStatus() != QProcess::NormalExit || objProcess.exitCode() != 0)
        return QStringLiteral("%1 failed (%2):\n%3")
            .arg(strScript)
            .arg(objProcess.exitCode())
            .arg(QString::fromLocal8Bit(objProcess.readAllStandardOutput() + objProcess.readAllStandardError()));
    return QString();
}

// scripts/run and scripts/test configure the same build folder with the same
// flags, so running one after the other rebuilds nothing. Stand-ins for cmake,
// ctest and dpkg-query record what the scripts ask for and build nothing.
void TestScripts::runAndTestShareOneBuildFolder()
{
    QTemporaryDir objScratch;
    QVERIFY(objScratch.isValid());
    const QString strFake = objScratch.filePath(QStringLiteral("fake"));
    const QString strBuild = objScratch.filePath(QStringLiteral("build"));
    QVERIFY(QDir().mkpath(strFake));
    QVERIFY(QDir().mkpath(strBuild + QStringLiteral("/bin")));
    // Logs a call only when its first argument is -S: "cmake -S src -B out" adds the line "-S src
    // -B out", while "cmake --build out" adds nothing. The closing exit 0 keeps the failed test
    // from becoming the exit status.
    QVERIFY(WriteProgram(strFake + QStringLiteral("/cmake"),
                         "#!/bin/sh\n[ \"$1\" = -S ] && echo \"$*\" >>\"$QS_FAKE_LOG\"\nexit 0\n"));
    QVERIFY(WriteProgram(strFake + QStringLiteral("/ctest"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(WriteProgram(strFake + QStringLiteral("/dpkg-query"), "#!/bin/sh\nprintf \"install ok installed\"\n"));
    QVERIFY(WriteProgram(strBuild + QStringLiteral("/bin/quillsend"), "#!/bin/sh\nexit 0\n"));

    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QStringLiteral("PATH"),
                          strFake + QLatin1Char(':') + objEnvironment.value(QStringLiteral("PATH")));
    objEnvironment.insert(QStringLiteral("QS_BUILD_DIR"), strBuild);
    objEnvironment.remove(QStringLiteral("SUDO_USER"));
    const QString strRunLog = objScratch.filePath(QStringLiteral("run.log"));
    const QString strTestLog = objScratch.filePath(QStringLiteral("test.log"));
    QString strFailure =
        RunScript(QStringLiteral("scripts/run"), {QStringLiteral("--version")}, strRunLog, objEnvironment);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    strFailure = RunScript(QStringLiteral("scripts/test"), {}, strTestLog, objEnvironment);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));

    QFile objRunLog(strRunLog);
    // The log exists only once the fake cmake has seen a -S call, so a failed open means nothing
    // was configured.
    QVERIFY2(objRunLog.open(QIODevice::ReadOnly), "scripts/run did not configure a build");
    QFile objTestLog(strTestLog);
    QVERIFY2(objTestLog.open(QIODevice::ReadOnly), "scripts/test did not configure a build");
    const QString strRun = QString::fromLocal8Bit(objRunLog.readAll()).trimmed();
    const QString strTest = QString::fromLocal8Bit(objTestLog.readAll()).trimmed();
    const QString strBoth = QStringLiteral("\nscripts/run:  %1\nscripts/test: %2").arg(strRun, strTest);
    // The space after the path keeps a longer name from matching: a folder "build2" does not pass
    // for "build". The comparison below then holds scripts/test to the same folder.
    QVERIFY2(strRun.contains(QStringLiteral("-B ") + strBuild + QLatin1Char(' ')),
             qPrintable(QStringLiteral("scripts/run does not build in QS_BUILD_DIR") + strBoth));
    QVERIFY2(strRun == strTest,
             qPrintable(QStringLiteral("scripts/run and scripts/test configure the build differently") + strBoth));
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
