/*
 * Checks what users are given: the tree that cmake --install lays out, the Debian package that
 * cpack makes from the same build, and the desktop, systemd and manual page files that go with
 * them. Outside tools run through RunTool(), which turns a missing, hanging or crashing tool into
 * a failure text instead of a skipped check. The install and the package are each made on first
 * need, by InstalledRoot() and PackageRoot(), and the outcome is kept for later tests. Tests that
 * read the .deb must therefore call PackageRoot() first, and initTestCase() has to empty the
 * scratch folder before any of them.
 */
#include "TestFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// What a tool run gave; strFailure is set when the tool could not be run at all.
struct ToolResult
{
    // Holds text after a timeout or a crash as well, not just when the start failed. In all these
    // cases lngExitCode keeps its -1, so a test that expects a tool to refuse has to find this
    // empty before it goes by the code.
    QString strFailure;
    int lngExitCode = -1;
    QByteArray strOutput;
    QByteArray strError;

    bool Succeeded() const { return strFailure.isEmpty() && lngExitCode == 0; }
    QString Describe(const QString &strCommand) const
    {
        if (!strFailure.isEmpty())
            return strCommand + QStringLiteral(": ") + strFailure;
        // Both outputs go in through a single arg() call, which fills %3 and %4 in one pass.
        // Filled one after the other, a %4 within the tool's own output would be taken for the
        // place of the next text.
        return QStringLiteral("%1 exited with %2:\n%3%4")
            .arg(strCommand)
            .arg(lngExitCode)
            .arg(QString::fromLocal8Bit(strOutput), QString::fromLocal8Bit(strError));
    }
};

// A tool that is not installed is a failure: the checks it makes would otherwise go unmade.
ToolResult RunTool(const QString &strProgram, const QStringList &strArguments, int lngTimeoutMs = 120000,
                   const QProcessEnvironment &objEnvironment = QProcessEnvironment::systemEnvironment(),
                   const QString &strWorkingFolder = QString())
{
    ToolResult objResult;
    // A bare name such as dpkg-deb is looked up in the PATH of the test process, while an absolute
    // path, as the laid out program has, is taken as it is. The check below covers both: a look-up
    // that found nothing and a path that cannot be executed give the same failure.
    const QString strPath =
        QFileInfo(strProgram).isAbsolute() ? strProgram : QStandardPaths::findExecutable(strProgram);
    if (strPath.isEmpty() || !QFileInfo(strPath).isExecutable()) {
        objResult.strFailure = QStringLiteral("%1 is not installed or not executable").arg(strProgram);
        return objResult;
    }
    QProcess objProcess;
    objProcess.setProcessEnvironment(objEnvironment);
    if (!strWorkingFolder.isEmpty())
        objProcess.setWorkingDirectory(strWorkingFolder);
    objProcess.start(strPath, strArguments);
    if (!objProcess.waitForStarted()) {
        objResult.strFailure = QStringLiteral("could not start: ") + objProcess.errorString();
        return objResult;
    }
    if (!objProcess.waitForFinished(lngTimeoutMs)) {
        objProcess.kill();
        // kill() only asks for the end. Waiting again lets the process finish before objProcess is
        // destroyed and before its output is read for the message, where it may be the only hint
        // why the tool hung.
        objProcess.waitForFinished();
        objResult.strFailure = QStringLiteral("timed out after %1 ms:\n%2%3")
                                   .arg(lngTimeoutMs)
                                   .arg(QString::fromLocal8Bit(objProcess.readAllStandardOutput()),
                                        QString::fromLocal8Bit(objProcess.readAllStandardError()));
        return objResult;
    }
    objResult.strOutput = objProcess.readAllStandardOutput();
    objResult.strError = objProcess.readAllStandardError();
    // After a crash exitCode() has no meaning, so the code stays at -1 and the failure text
    // carries the output instead.
    if (objProcess.exitStatus() != QProcess::NormalExit)
        objResult.strFailure =
            QStringLiteral("crashed:\n%1%2")
                .arg(QString::fromLocal8Bit(objResult.strOutput), QString::fromLocal8Bit(objResult.strError));
    else
        objResult.lngExitCode = objProcess.exitCode();
    return objResult;
}

// As the tools print a field: trailing line ends and blanks dropped, leading ones kept.
QString WithoutTrailingWhitespace(const QByteArray &strText)
{
    QString strValue = QString::fromUtf8(strText);
    // trimmed() would take the leading blanks too. The emptiness test comes first because back()
    // must not be called on an empty string; a text of blanks alone ends up empty.
    while (!strValue.isEmpty() && strValue.back().isSpace())
        strValue.chop(1);
    return strValue;
}

// Every file and link under a folder, relative to it; links to folders are listed, not followed.
QStringList FilesUnder(const QString &strRoot)
{
    QStringList strFound;
    // Hidden brings in dot files, and System brings in links whose target does not exist, which Qt
    // otherwise leaves out. Without these flags a stray entry of either kind would go unseen when
    // the layout is compared with its list.
    QDirIterator objIterator(strRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
    const QDir objRoot(strRoot);
    while (objIterator.hasNext()) {
        const QFileInfo objEntry = objIterator.nextFileInfo();
        // isDir() is true for a link to a folder as well, hence the second test. Real folders are
        // dropped, so an empty folder in the layout is not reported.
        if (!objEntry.isDir() || objEntry.isSymLink())
            strFound.append(objRoot.relativeFilePath(objEntry.filePath()));
    }
    strFound.sort();
    return strFound;
}

QString Listed(const QStringList &strNames)
{
    return strNames.isEmpty() ? QStringLiteral("  (none)")
                              : QStringLiteral("  ") + strNames.join(QStringLiteral("\n  "));
}

enum class Layout { Installed, Package };

} // namespace

// Lets a test table hold Layout as a column type. The macro has to stand outside every namespace,
// so it comes after the unnamed one is closed.
Q_DECLARE_METATYPE(Layout)

// The installed layout and the Debian package, each made once a run from the
// finished build (neither rebuilds the program), and the desktop files checked
// by the validators the desktop itself uses.
class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laysOutEveryFileAndNoOther_data();
    void laysOutEveryFileAndNoOther();
    void programFindsItsTable_data();
    void programFindsItsTable();
    void packageControlField_data();
    void packageControlField();
    void packageIsForThisArchitecture();
    void packageDependsOnTheWindowSystemPlugin();
    void packageHasNoMaintainerScriptsOrConffiles();
    void desktopFileValidates_data();
    void desktopFileValidates();
    void dueUnitsVerify_data();
    void dueUnitsVerify();
    void packagePassesLintian();
    void changelogNamesThePackageVersion();
    void manPageGivesEveryExitCode();
    void screenshotCheck_data();
    void screenshotCheck();

private:
    // Each lays the files out on its first call and returns their root, or an empty text with the failure kept.
    QString InstalledRoot();
    QString PackageRoot();
    QString Root(Layout enmLayout, QString &strFailure);
    QString PackageFile() const { return m_strScratch + QStringLiteral("/deb/quillsend.deb"); }
    // Reads the file that PackageRoot() makes, so that must have run. strFailure is written only
    // when dpkg-deb fails; the caller has to pass it in empty to be able to test it afterwards.
    QString Field(const QString &strName, QString &strFailure);

    QString m_strScratch;
    // Set before the tool runs, not after it has succeeded. A failing install is thus tried once,
    // and every later test that needs it reports the kept failure instead of running the tool
    // again.
    bool m_blnInstallTried = false;
    QString m_strInstallFailure;
    bool m_blnPackageTried = false;
    QString m_strPackageFailure;
};

void TestPackaging::initTestCase()
{
    // QtTest calls this once before the tests and runs none of them if it fails. The whole folder
    // is deleted, so QS_SCRATCH_DIR must name one that holds nothing else.
    m_strScratch = QStringLiteral(QS_SCRATCH_DIR);
    // A package left from an earlier run would upset PackageRoot(), which wants exactly one .deb
    // in deb/out and copies it with QFile::copy(), which does not replace an existing file. A
    // folder that is not there counts as removed.
    QVERIFY2(QDir(m_strScratch).removeRecursively(), qPrintable(m_strScratch));
    QVERIFY(QDir().mkpath(m_strScratch));
}

QString TestPackaging::InstalledRoot()
{
    const QString strPrefix = m_strScratch + QStringLiteral("/install/prefix");
    if (!m_blnInstallTried) {
        m_blnInstallTried = true;
        // The --prefix argument overrides the prefix the build was configured with, so the files
        // land below the scratch folder and not in the system.
        const ToolResult objInstall =
            RunTool(QStringLiteral(QS_CMAKE_COMMAND),
                    {QStringLiteral("--install"), QStringLiteral(QS_BUILD_DIR), QStringLiteral("--prefix"), strPrefix});
        if (!objInstall.Succeeded())
            m_strInstallFailure = objInstall.Describe(QStringLiteral("cmake --install"));
    }
    return m_strInstallFailure.isEmpty() ? strPrefix : QString();
}

QString TestPackaging::PackageRoot()
{
    const QString strFolder = m_strScratch + QStringLiteral("/deb");
    if (!m_blnPackageTried) {
        m_blnPackageTried = true;
        // The steps run inside a lambda that is called at once, so each can leave early with its
        // own failure text. The empty text at the end means that all of them went well.
        m_strPackageFailure = [&]() -> QString {
            const ToolResult objPack = RunTool(QStringLiteral(QS_CPACK_COMMAND),
                                               {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                QStringLiteral(QS_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                                                strFolder + QStringLiteral("/out")});
            if (!objPack.Succeeded())
                return objPack.Describe(QStringLiteral("cpack"));
            // The part of the name after quillsend_ is not fixed here, so the file is found by
            // pattern. None or several is a failure, since the tests must not pick a package by
            // chance.
            const QFileInfoList objPackages = QDir(strFolder + QStringLiteral("/out"))
                                                  .entryInfoList({QStringLiteral("quillsend_*.deb")}, QDir::Files);
            if (objPackages.size() != 1) {
                QStringList strNames;
                for (const QFileInfo &objPackage : objPackages)
                    strNames.append(objPackage.filePath());
                return QStringLiteral("Expected one quillsend_*.deb, found: %1\n%2")
                    .arg(strNames.join(QLatin1Char(';')), QString::fromLocal8Bit(objPack.strOutput));
            }
            if (!QFile::copy(objPackages.first().filePath(), PackageFile()))
                return QStringLiteral("Could not copy %1 to %2").arg(objPackages.first().filePath(), PackageFile());
            // -x unpacks the files and installs nothing, so neither root rights nor a change to
            // this machine's package database is needed.
            const ToolResult objUnpack = RunTool(
                QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), PackageFile(), strFolder + QStringLiteral("/root")});
            if (!objUnpack.Succeeded())
                return objUnpack.Describe(QStringLiteral("dpkg-deb -x"));
            return QString();
        }();
    }
    return m_strPackageFailure.isEmpty() ? strFolder + QStringLiteral("/root") : QString();
}

QString TestPackaging::Root(Layout enmLayout, QString &strFailure)
{
    // The layout function has to run before the failure is read, as it is the call that sets it.
    // strFailure is overwritten each time, with an empty text on success.
    const QString strRoot = enmLayout == Layout::Installed ? InstalledRoot() : PackageRoot();
    strFailure = enmLayout == Layout::Installed ? m_strInstallFailure : m_strPackageFailure;
    return strRoot;
}

QString TestPackaging::Field(const QString &strName, QString &strFailure)
{
    const ToolResult objField = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), PackageFile(), strName});
    if (!objField.Succeeded())
        strFailure = objField.Describe(QStringLiteral("dpkg-deb -f ") + strName);
    return WithoutTrailingWhitespace(objField.strOutput);
}

// The list names files relative to the prefix, and the package holds its prefix inside the root. A
// line bin/quillsend would stand for just that in the first row and for usr/bin/quillsend in the
// second.
void TestPackaging::laysOutEveryFileAndNoOther_data()
{
    QTest::addColumn<Layout>("enmLayout");
    QTest::addColumn<QString>("strPrefix");
    QTest::newRow("installed prefix") << Layout::Installed << QString();
    QTest::newRow("unpacked package") << Layout::Package << QStringLiteral("usr/");
}

void TestPackaging::laysOutEveryFileAndNoOther()
{
    QFETCH(Layout, enmLayout);
    QFETCH(QString, strPrefix);
    QString strFailure;
    const QString strRoot = Root(enmLayout, strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));

    // One list serves both layouts. A newly installed file needs its line there, and a file that
    // only one of the two layouts has fails one of the rows, whether it is listed or not.
    const QString strExpectedFile = QDir::cleanPath(QStringLiteral(QS_TEST_DATA_DIR "/packaging/installed-files.txt"));
    QFile objExpected(strExpectedFile);
    QVERIFY2(objExpected.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(strExpectedFile));
    QStringList strExpected;
    for (const QString &strLine : QString::fromUtf8(objExpected.readAll()).split(QLatin1Char('\n'))) {
        if (!strLine.isEmpty())
            strExpected.append(strPrefix + strLine);
    }
    // Sorted like the result of FilesUnder(), so the lines of the file may stand in any order. A
    // name listed twice still makes the lists differ, though it then shows up neither as missing
    // nor as unexpected.
    strExpected.sort();

    const QStringList strFound = FilesUnder(strRoot);
    QStringList strMissing;
    for (const QString &strName : strExpected) {
        if (!strFound.contains(strName))
            strMissing.append(strName);
    }
    QStringList strExtra;
    for (const QString &strName : strFound) {
        if (!strExpected.contains(strName))
            strExtra.append(strName);
    }
    QVERIFY2(strFound == strExpected,
             qPrintable(QStringLiteral("Installed files under %1 differ from %2.\n"
                                       "Missing:\n%3\nNot expected:\n%4")
                            .arg(strRoot, strExpectedFile, Listed(strMissing), Listed(strExtra))));
}

void TestPackaging::programFindsItsTable_data()
{
    QTest::addColumn<Layout>("enmLayout");
    QTest::addColumn<QString>("strProgram");
    QTest::newRow("installed prefix") << Layout::Installed << QStringLiteral(QS_INSTALL_BINDIR "/quillsend");
    QTest::newRow("unpacked package") << Layout::Package << QStringLiteral("usr/bin/quillsend");
}

// The program answers --version and, headless in a fresh profile, reaches its
// window. A country table it cannot find stops the start at a message box
// before the window is shown, so the run then times out instead.
void TestPackaging::programFindsItsTable()
{
    QFETCH(Layout, enmLayout);
    QFETCH(QString, strProgram);
    QString strFailure;
    const QString strRoot = Root(enmLayout, strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    const QString strPath = strRoot + QLatin1Char('/') + strProgram;

    // Nothing of the real user's is read or written, and no keyring is reached.
    const TestFolders objFolders;
    QVERIFY(QDir().mkpath(objFolders.Path(QStringLiteral("state"))));
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QStringLiteral("XDG_STATE_HOME"), objFolders.Path(QStringLiteral("state")));
    objEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const ToolResult objVersion = RunTool(strPath, {QStringLiteral("--version")}, 30000, objEnvironment);
    // The version stands here in full, and again with the Debian revision -1 in
    // packageControlField_data(), so a release changes both. The line end is part of the
    // comparison, so further output fails the test.
    QVERIFY2(objVersion.Succeeded() && objVersion.strOutput == "Quillsend 2.3.138\n",
             qPrintable(QStringLiteral("Expected 'Quillsend 2.3.138'. ") +
                        objVersion.Describe(strPath + QStringLiteral(" --version"))));

    // Set only now, so the --version run goes without it. This second run must print both lines
    // and end by itself with code 0 within 30 seconds. It starts in the test's own folder, where a
    // relative path into the build or source tree would not lead to a table.
    objEnvironment.insert(QStringLiteral("QS_EXIT_AFTER_FIRST_SHOW"), QStringLiteral("1"));
    const ToolResult objStart = RunTool(strPath, {}, 30000, objEnvironment, objFolders.Root());
    QVERIFY2(objStart.Succeeded() && objStart.strOutput == "first-shown\ninput-ready\n",
             qPrintable(QStringLiteral("The program did not reach its window, so it found no country table or met "
                                       "another error at start. ") +
                        objStart.Describe(strPath)));
}

void TestPackaging::packageControlField_data()
{
    QTest::addColumn<QString>("strField");
    QTest::addColumn<QString>("strPattern");
    QTest::newRow("Package") << QStringLiteral("Package") << QStringLiteral("^quillsend$");
    QTest::newRow("Version") << QStringLiteral("Version") << QStringLiteral("^2\\.3\\.138-1$");
    QTest::newRow("Section") << QStringLiteral("Section") << QStringLiteral("^comm$");
    QTest::newRow("Priority") << QStringLiteral("Priority") << QStringLiteral("^optional$");
    QTest::newRow("Maintainer") << QStringLiteral("Maintainer") << QStringLiteral("^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$");
    QTest::newRow("Description") << QStringLiteral("Description") << QStringLiteral("^[^\\n]+\\n [^\\n]");
    // The SVG plugins and the SQLite driver, which no linker sees, and the libraries the linker does: the computed ones
    // carry versions.
    QTest::newRow("Depends SVG plugins") << QStringLiteral("Depends") << QStringLiteral("(^|, )libqt6svg6(,|$)");
    // The alternatives at both ends hold the match to a whole entry of the comma-separated list. A
    // longer package name, or this name with a version behind it, does not match.
    QTest::newRow("Depends SQLite driver")
        << QStringLiteral("Depends") << QStringLiteral("(^|, )libqt6sql6-sqlite(,|$)");
    QTest::newRow("Depends libc") << QStringLiteral("Depends") << QStringLiteral("(^|, )libc6 \\(>= [^)]+\\)");
    // The name may go on after the 6, as in libqt6widgets6t64, but a version in brackets must
    // follow it.
    QTest::newRow("Depends Qt Widgets") << QStringLiteral("Depends")
                                        << QStringLiteral("(^|, )libqt6widgets6[a-z0-9]* \\(>= [^)]+\\)");
    // Where the desktop is Wayland the program runs as a Wayland client through this plugin.
    QTest::newRow("Recommends Wayland plugin")
        << QStringLiteral("Recommends") << QStringLiteral("(^|, )qt6-wayland(,|$)");
    QTest::newRow("Depends libsodium") << QStringLiteral("Depends")
                                       << QStringLiteral("(^|, )libsodium[0-9]+ \\(>= [^)]+\\)");
}

void TestPackaging::packageControlField()
{
    QFETCH(QString, strField);
    QFETCH(QString, strPattern);
    QString strFailure;
    // Called for its effect, since Field() reads the .deb that this makes. The packing happens
    // once at most; each row then costs one run of dpkg-deb.
    PackageRoot();
    QVERIFY2(m_strPackageFailure.isEmpty(), qPrintable(m_strPackageFailure));
    const QString strValue = Field(strField, strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    QVERIFY2(QRegularExpression(strPattern).match(strValue).hasMatch(),
             qPrintable(QStringLiteral("%1: '%2' does not match '%3'").arg(strField, strValue, strPattern)));
}

void TestPackaging::packageIsForThisArchitecture()
{
    PackageRoot();
    QVERIFY2(m_strPackageFailure.isEmpty(), qPrintable(m_strPackageFailure));
    const ToolResult objArchitecture = RunTool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QVERIFY2(objArchitecture.Succeeded(), qPrintable(objArchitecture.Describe(QStringLiteral("dpkg"))));
    QString strFailure;
    const QString strValue = Field(QStringLiteral("Architecture"), strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    // A package marked all, for every architecture, fails here as well, since dpkg prints one such
    // as amd64.
    QCOMPARE(strValue, WithoutTrailingWhitespace(objArchitecture.strOutput));
}

// The window system's plugin comes with whichever package holds it here.
void TestPackaging::packageDependsOnTheWindowSystemPlugin()
{
    PackageRoot();
    QVERIFY2(m_strPackageFailure.isEmpty(), qPrintable(m_strPackageFailure));
    // No shell stands between, so the star reaches dpkg-query, which matches it against the paths
    // of the installed packages itself.
    const ToolResult objOwner = RunTool(QStringLiteral("dpkg-query"),
                                        {QStringLiteral("-S"), QStringLiteral("*/qt6/plugins/platforms/libqxcb.so")});
    // The answer reads like libqt6gui6t64:amd64: followed by the path. The match stops at the
    // first colon, comma or blank and so yields libqt6gui6t64, the first package on the first
    // line.
    const QRegularExpressionMatch objMatch =
        QRegularExpression(QStringLiteral("^([^:, ]+)")).match(QString::fromUtf8(objOwner.strOutput));
    QVERIFY2(objOwner.Succeeded() && objMatch.hasMatch(),
             qPrintable(QStringLiteral("No installed package holds the xcb platform plugin. ") +
                        objOwner.Describe(QStringLiteral("dpkg-query -S"))));
    QString strFailure;
    const QString strDepends = Field(QStringLiteral("Depends"), strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    // escape() is needed because package names may hold a dot or a plus. The blank, comma or end
    // behind the name stops libqt6gui6 from matching libqt6gui6t64, while a version in brackets
    // may still follow.
    const QString strPattern = QStringLiteral("(^|, )%1( |,|$)").arg(QRegularExpression::escape(objMatch.captured(1)));
    QVERIFY2(QRegularExpression(strPattern).match(strDepends).hasMatch(),
             qPrintable(QStringLiteral("Depends: '%1' does not match '%2'").arg(strDepends, strPattern)));
}

// Removing the package leaves nothing behind.
void TestPackaging::packageHasNoMaintainerScriptsOrConffiles()
{
    PackageRoot();
    QVERIFY2(m_strPackageFailure.isEmpty(), qPrintable(m_strPackageFailure));
    const QString strControl = m_strScratch + QStringLiteral("/deb-control");
    const ToolResult objExtract =
        RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), PackageFile(), strControl});
    QVERIFY2(objExtract.Succeeded(), qPrintable(objExtract.Describe(QStringLiteral("dpkg-deb -e"))));
    // A postinst, a triggers or a conffiles member would each show up here as a further name.
    // Scripts can create things that dpkg does not know of, and configuration files outlive a
    // plain removal.
    QStringList strMembers = QDir(strControl).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    strMembers.sort();
    QVERIFY2(strMembers == QStringList({QStringLiteral("control"), QStringLiteral("md5sums")}),
             qPrintable(QStringLiteral("Control members: '%1', expected control and md5sums alone")
                            .arg(strMembers.join(QLatin1Char(';')))));
}

void TestPackaging::desktopFileValidates_data()
{
    QTest::addColumn<QString>("strValidator");
    QTest::addColumn<QStringList>("strArguments");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                   << QStringList{QStringLiteral(QS_SOURCE_DIR "/packaging/quillsend.desktop")};
    // With --no-net the result does not depend on the network. Whether the screenshots it names
    // exist is a matter for CheckScreenshots.cmake, tested further down.
    QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                              << QStringList{
                                     QStringLiteral("validate"), QStringLiteral("--pedantic"),
                                     QStringLiteral("--no-net"),
                                     QStringLiteral(QS_SOURCE_DIR "/packaging/io.orvanto.Quillsend.metainfo.xml")};
}

void TestPackaging::desktopFileValidates()
{
    QFETCH(QString, strValidator);
    QFETCH(QStringList, strArguments);
    const ToolResult objResult = RunTool(strValidator, strArguments);
    const QString strCommand = strValidator + QLatin1Char(' ') + strArguments.join(QLatin1Char(' '));
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.Describe(strCommand)));
    // Both pass with warnings; a software centre may still refuse what they warn of. Pedantic
    // hints (P:) stay allowed: the one given, upper case in the component id, would need a new id.
    const QRegularExpression objComplaint(QStringLiteral("^(E|W|I): "), QRegularExpression::MultilineOption);
    QVERIFY2(!objComplaint.match(QString::fromUtf8(objResult.strOutput + objResult.strError)).hasMatch(),
             qPrintable(
                 QStringLiteral("%1 complained:\n%2%3")
                     .arg(strCommand, QString::fromUtf8(objResult.strOutput), QString::fromUtf8(objResult.strError))));
}

// Debian's own checker finds nothing but what the package's overrides file
// names, each with its reason there.
void TestPackaging::packagePassesLintian()
{
    PackageRoot();
    QVERIFY2(m_strPackageFailure.isEmpty(), qPrintable(m_strPackageFailure));
    // No shell is involved, so >=warning is plain text and not a redirection. The limit is five
    // minutes in place of the usual two.
    const ToolResult objLintian =
        RunTool(QStringLiteral("lintian"),
                {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), QStringLiteral("--no-tag-display-limit"),
                 QStringLiteral("--display-level"), QStringLiteral(">=warning"), PackageFile()},
                300000);
    QVERIFY2(objLintian.Succeeded(), qPrintable(objLintian.Describe(QStringLiteral("lintian"))));
    const QRegularExpression objTag(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
    QVERIFY2(!objTag.match(QString::fromUtf8(objLintian.strOutput)).hasMatch(),
             qPrintable(QStringLiteral("lintian:\n") + QString::fromUtf8(objLintian.strOutput)));
}

// The package's changelog is the one dpkg reads for its version, so a new
// release that forgets it is caught here.
void TestPackaging::changelogNamesThePackageVersion()
{
    QString strRoot = PackageRoot();
    QVERIFY2(m_strPackageFailure.isEmpty(), qPrintable(m_strPackageFailure));
    const QString strChangelog = strRoot + QStringLiteral("/usr/share/doc/quillsend/changelog.Debian.gz");
    // The word after the script becomes $0, so the path arrives as $1 and, being quoted there, may
    // hold blanks. The exit code is that of dpkg-parsechangelog, the last command of the pipe.
    const ToolResult objParsed =
        RunTool(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$1\" | dpkg-parsechangelog -l - -S Version"),
                 QStringLiteral("sh"), strChangelog});
    QVERIFY2(objParsed.Succeeded(), qPrintable(objParsed.Describe(QStringLiteral("dpkg-parsechangelog"))));
    QString strFailure;
    const QString strVersion = Field(QStringLiteral("Version"), strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    QCOMPARE(WithoutTrailingWhitespace(objParsed.strOutput), strVersion);

    QFile objCopyright(strRoot + QStringLiteral("/usr/share/doc/quillsend/copyright"));
    QVERIFY(objCopyright.open(QIODevice::ReadOnly));
    const QByteArray bytCopyright = objCopyright.readAll();
    QVERIFY(bytCopyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    QVERIFY(bytCopyright.contains("\nLicense: GPL-3.0-or-later\n"));
    QVERIFY(bytCopyright.contains("\nLicense: Apache-2.0\n"));
}

// The manual page's EXIT STATUS lists exactly the codes the command-line send returns.
void TestPackaging::manPageGivesEveryExitCode()
{
    // The send's codes, then the sync's, as the page lists them.
    QStringList strCodes;
    for (const char *strHeader : {"CommandLineSend.h", "CommandLineSync.h"}) {
        QFile objHeader(QStringLiteral(QS_SOURCE_DIR "/src/app/") + QLatin1String(strHeader));
        QVERIFY(objHeader.open(QIODevice::ReadOnly | QIODevice::Text));
        const qsizetype lngBefore = strCodes.size();
        // The headers are read as text, so a constant counts only in this spelling. A line such as
        // constexpr int ExitDone = 4; would give 4, while one set from an expression is passed
        // over.
        QRegularExpressionMatchIterator objCodes =
            QRegularExpression(QStringLiteral("constexpr int Exit\\w+ = (\\d+);"))
                .globalMatch(QString::fromUtf8(objHeader.readAll()));
        while (objCodes.hasNext())
            strCodes.append(objCodes.next().captured(1));
        // Each header must give at least two codes. If its constants were renamed, the pattern
        // would find none there, and a page that lacks those codes too would still agree with the
        // list.
        QVERIFY2(strCodes.size() - lngBefore >= 2, strHeader);
    }

    QFile objPage(QStringLiteral(QS_SOURCE_DIR "/packaging/quillsend.1"));
    QVERIFY(objPage.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString strPage = QString::fromUtf8(objPage.readAll());
    const qsizetype lngStart = strPage.indexOf(QStringLiteral("\n.SH EXIT STATUS\n"));
    QVERIFY2(lngStart >= 0, "the manual page has no EXIT STATUS section");
    // The search starts one character on, as the heading would otherwise find itself. If no
    // section follows, lngEnd is -1 and mid() takes everything up to the end of the page.
    const qsizetype lngEnd = strPage.indexOf(QStringLiteral("\n.SH "), lngStart + 1);
    const QString strSection = strPage.mid(lngStart, lngEnd < 0 ? -1 : lngEnd - lngStart);
    QStringList strListed;
    // Only a .TP line followed directly by .B and a bare number counts. The $ also matches at the
    // end of the section, whose last line end has been cut off.
    QRegularExpressionMatchIterator objListed =
        QRegularExpression(QStringLiteral("^\\.TP\\n\\.B (\\d+)$"), QRegularExpression::MultilineOption)
            .globalMatch(strSection);
    while (objListed.hasNext())
        strListed.append(objListed.next().captured(1));
    // Order and repeats count as well. Headers that gave 0, 1 and then 0, 2 would need a page that
    // lists 0, 1, 0, 2.
    QCOMPARE(strListed, strCodes);
}

void TestPackaging::screenshotCheck_data()
{
    const QString strPrefix = QStringLiteral("https://git.orvanto.example/quillsend/quillsend/raw/main/");
    QTest::addColumn<QStringList>("strImages");
    QTest::addColumn<QString>("strRefusal");
    QTest::newRow("pictures in the tree")
        << QStringList{strPrefix + QStringLiteral("docs/shot.png"), strPrefix + QStringLiteral("docs/photo.jpg")}
        << QString();
    // A good picture comes first, so the check has to go on to the second one and name that.
    QTest::newRow("one missing") << QStringList{strPrefix + QStringLiteral("docs/shot.png"),
                                                strPrefix + QStringLiteral("docs/gone.png")}
                                 << QStringLiteral("names docs/gone.png, which is not a picture in the tree");
    QTest::newRow("not a picture") << QStringList{strPrefix + QStringLiteral("docs/notes.png")}
                                   << QStringLiteral("neither a PNG nor a JPEG");
    QTest::newRow("a folder") << QStringList{strPrefix + QStringLiteral("docs")}
                              << QStringLiteral("which is not a picture in the tree");
    // secret.png is a real picture that the test puts beside the tree, so it can be refused only
    // for where it lies.
    QTest::newRow("outside the tree") << QStringList{strPrefix + QStringLiteral("../secret.png")}
                                      << QStringLiteral("which is not a picture in the tree");
    QTest::newRow("published elsewhere") << QStringList{QStringLiteral("https://elsewhere.example/docs/shot.png")}
                                         << QStringLiteral("is not published under");
    QTest::newRow("none") << QStringList{} << QStringLiteral("names no screenshot");
}

// The build refuses metainfo whose screenshots are not pictures in the tree.
void TestPackaging::screenshotCheck()
{
    QFETCH(QStringList, strImages);
    QFETCH(QString, strRefusal);
    const TestFolders objFolders;
    const QString strTree = objFolders.Path(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(strTree + QStringLiteral("/docs")));
    QVERIFY(QFile::copy(QStringLiteral(QS_SOURCE_DIR "/docs/e2e-phonebook.png"),
                        strTree + QStringLiteral("/docs/shot.png")));
    QFile objJpeg(strTree + QStringLiteral("/docs/photo.jpg"));
    QVERIFY(objJpeg.open(QIODevice::WriteOnly));
    // Just eleven bytes, yet the row with photo.jpg must pass: the check is not expected to ask
    // for a whole image.
    objJpeg.write(QByteArray::fromHex("ffd8ffe000104a46494600"));
    objJpeg.close();
    QFile objText(strTree + QStringLiteral("/docs/notes.png"));
    QVERIFY(objText.open(QIODevice::WriteOnly));
    objText.write("a text file under a picture's name\n");
    objText.close();
    QFile objSecret(objFolders.Path(QStringLiteral("secret.png")));
    QVERIFY(QFile::copy(QStringLiteral(QS_SOURCE_DIR "/docs/e2e-phonebook.png"), objSecret.fileName()));

    // Each address is set on a line of its own with blanks around it, so the check has to trim it.
    // With no images the screenshots element has no entries, which is the case of the last row.
    QString strXml = QStringLiteral("<?xml version=\"1.0\"?>\n<component>\n  <screenshots>\n");
    for (const QString &strImage : strImages)
        strXml += QStringLiteral("    <screenshot>\n      <image>\n        %1\n      </image>\n    </screenshot>\n")
                      .arg(strImage);
    strXml += QStringLiteral("  </screenshots>\n</component>\n");
    QFile objMetainfo(objFolders.Path(QStringLiteral("test.metainfo.xml")));
    QVERIFY(objMetainfo.open(QIODevice::WriteOnly));
    objMetainfo.write(strXml.toUtf8());
    objMetainfo.close();

    // The -D settings must stand before -P, or the script would run without them.
    const ToolResult objCheck =
        RunTool(QStringLiteral(QS_CMAKE_COMMAND), {QStringLiteral("-DQS_METAINFO_FILE=") + objMetainfo.fileName(),
                                                   QStringLiteral("-DQS_TREE_DIR=") + strTree, QStringLiteral("-P"),
                                                   QStringLiteral(QS_SOURCE_DIR "/packaging/CheckScreenshots.cmake")});
    const QString strSaid = objCheck.Describe(QStringLiteral("CheckScreenshots.cmake"));
    if (strRefusal.isEmpty()) {
        QVERIFY2(objCheck.Succeeded(), qPrintable(strSaid));
    } else {
        // A refusal is a normal end with a code other than 0. A cmake that is missing, hangs or
        // crashes also makes Succeeded() false and must not pass for one.
        QVERIFY2(objCheck.strFailure.isEmpty() && objCheck.lngExitCode != 0, qPrintable(strSaid));
        // CMake wraps its messages: the words are compared with the line ends taken out.
        QVERIFY2(QString::fromUtf8(objCheck.strError).simplified().contains(strRefusal), qPrintable(strSaid));
    }
}

void TestPackaging::dueUnitsVerify_data()
{
    QTest::addColumn<Layout>("enmLayout");
    QTest::newRow("installed prefix") << Layout::Installed;
    QTest::newRow("unpacked package") << Layout::Package;
}

void TestPackaging::dueUnitsVerify()
{
    QFETCH(Layout, enmLayout);
    QString strFailure;
    const QString strRoot = Root(enmLayout, strFailure);
    QVERIFY2(strFailure.isEmpty(), qPrintable(strFailure));
    // These two paths differ for the package: the unit names the program by where it will be once
    // installed, below /usr, while the unit file itself is read from below the unpacked root. For
    // the installed prefix both start at strRoot.
    const QString strPrefix = enmLayout == Layout::Installed ? strRoot : QStringLiteral("/usr");
    const QString strUnits = strRoot + (enmLayout == Layout::Installed ? QString() : QStringLiteral("/usr")) +
                             QStringLiteral("/lib/systemd/user/");
    QFile objService(strUnits + QStringLiteral("quillsend-due.service"));
    QVERIFY(objService.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString strService = QString::fromUtf8(objService.readAll());
    // The program where this install put it.
    QVERIFY2(strService.contains(QStringLiteral("\nExecStart=") + strPrefix +
                                 QStringLiteral("/" QS_INSTALL_BINDIR "/quillsend --send-due\n")),
             qPrintable(strService));
    // The verifier looks for that program on this machine: only the installed prefix has it there.
    if (enmLayout == Layout::Package)
        return;
    const QString strRuntime = m_strScratch + QStringLiteral("/units-runtime");
    QVERIFY(QDir().mkpath(strRuntime));
    QFile::setPermissions(strRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), strRuntime);
    const ToolResult objResult =
        RunTool(QStringLiteral("systemd-analyze"),
                {QStringLiteral("verify"), QStringLiteral("--user"), strUnits + QStringLiteral("quillsend-due.timer"),
                 strUnits + QStringLiteral("quillsend-due.service")},
                120000, objEnvironment);
    // Words on standard error fail the test even when the code is 0, since warnings about a unit
    // are printed there.
    QVERIFY2(objResult.Succeeded() && objResult.strError.isEmpty(),
             qPrintable(objResult.Describe(QStringLiteral("systemd-analyze verify"))));
}

// No GUI application is needed here, since the window belongs to the program, which runs as a
// process of its own.
QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
