// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Texts kept under a name for sending again ("templates"), in their own
// table of the history file, so they survive a restart and never touch the
// phone book file. A text is kept as Compose would send it: only allowed
// characters, line breaks as CR LF, at most a message's length.
class QSSavedTexts
{
public:
    static constexpr qsizetype MaxNameLength = 60;
    // Names shown and read at most; a file holding more is not ours to list whole.
    static constexpr qsizetype MaxCount = 10000;

    enum class Result { Done, NameInUse, NotFound, Refused, Failed };

    explicit QSSavedTexts(const QString &strFileName);
    ~QSSavedTexts();
    QSSavedTexts(const QSSavedTexts &) = delete;
    QSSavedTexts &operator=(const QSSavedTexts &) = delete;

    // Where the history lives.
    static QString DefaultFileName();

    // The name as kept: trimmed, inner runs of white space one space. Empty
    // with the reason in strError when it cannot be a name.
    static QString CleanName(const QString &strName, QString &strError);
    // The text as kept, or the reason it cannot be kept in strError.
    static std::optional<QString> CleanText(const QString &strText, QString &strError);

    bool Open();
    // Why the last call failed or was refused.
    QString Error() const { return m_strError; }

    // Saves a text under a name; a name in use (ignoring ASCII case) is
    // NameInUse unless blnReplace.
    Result Save(const QString &strName, const QString &strText, bool blnReplace);
    // Every name, in alphabetical order ignoring case.
    QStringList Names();
    std::optional<QString> Text(const QString &strName);
    Result Rename(const QString &strOldName, const QString &strNewName);
    Result Remove(const QString &strName);

private:
    std::optional<qint64> Find(const QString &strName);

    QString m_strFileName;
    QString m_strConnection;
    QString m_strError;
    bool m_blnOpen = false;
};
