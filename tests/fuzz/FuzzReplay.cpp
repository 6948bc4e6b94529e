// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a fuzz target over files and folders of inputs, as libFuzzer would
// run them once each: the same targets build with any compiler and run as
// ordinary tests over their seed corpus and every input found so far.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize);

namespace {

bool RunFile(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(strPath));
        return false;
    }
    const QByteArray bytInput = objFile.readAll();
    std::fprintf(stderr, "running %s (%lld bytes)\n", qPrintable(strPath), static_cast<long long>(bytInput.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytInput.constData()),
                           static_cast<std::size_t>(bytInput.size()));
    return true;
}

} // namespace

// Each argument is a file or a folder of files; "--optional FOLDER" names a
// folder that may be missing (the inputs found so far, when none was).
int main(int argc, char **argv)
{
    int lngRun = 0;
    for (int i = 1; i < argc; ++i) {
        const bool blnOptional = QByteArray(argv[i]) == "--optional" && i + 1 < argc;
        const QString strPath = QString::fromLocal8Bit(argv[blnOptional ? ++i : i]);
        const QFileInfo objInfo(strPath);
        if (objInfo.isFile()) {
            if (!RunFile(strPath))
                return 1;
            ++lngRun;
        } else if (objInfo.isDir()) {
            const QDir objDir(strPath);
            for (const QString &strName : objDir.entryList(QDir::Files, QDir::Name)) {
                if (!RunFile(objDir.filePath(strName)))
                    return 1;
                ++lngRun;
            }
        } else if (!blnOptional) {
            std::fprintf(stderr, "no such input: %s\n", qPrintable(strPath));
            return 1;
        }
    }
    if (lngRun == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::fprintf(stderr, "%d inputs ran without a broken invariant\n", lngRun);
    return 0;
}
