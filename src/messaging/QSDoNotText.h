// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The numbers of people who asked not to be texted, in international form,
// in their own table of the history file; the phone book file never holds
// them. Every send leaves them out.
class QSDoNotText
{
public:
    explicit QSDoNotText(const QString &strFileName);
    ~QSDoNotText();
    QSDoNotText(const QSDoNotText &) = delete;
    QSDoNotText &operator=(const QSDoNotText &) = delete;

    // Where the history lives.
    static QString DefaultFileName();
    // The largest file Import reads.
    static constexpr qint64 MaxImportBytes = qint64{4} * 1024 * 1024;

    struct Entry
    {
        QString Mobile;
        QDateTime AddedAt;
    };

    struct ImportResult
    {
        qint32 Added = 0;
        qint32 AlreadyListed = 0;
        // The lines with no number in the column read (a heading, a note), 1-based.
        QList<qint32> SkippedLines;
    };

    // strText as a number the way a typed recipient is read: cleaned, a
    // local number given the home country; "" when it is no mobile number.
    static QString International(const QString &strText);
    // The numbers of a text or CSV file's text: one number a line, or the
    // column holding the most numbers ("," ";" or tab between columns,
    // double quotes around a value allowed). Lines without one go to aSkipped.
    static QStringList NumbersInText(const QString &strText, QList<qint32> &aSkipped);

    bool Open();
    QString Error() const { return m_strError; }

    // Adds strNumber (cleaned as International does); false with the reason
    // in Error() when it is no number or cannot be stored. Adding a listed
    // number keeps its first time.
    bool Add(const QString &strNumber);
    bool Remove(const QString &strInternational);
    // Oldest first; empty (and nothing made) when the file is not there.
    // None, with the reason in Error(), when the file is there but cannot be
    // read: a list that cannot be read is never taken for an empty one.
    std::optional<QList<Entry>> List();
    // Every listed number, as List has them.
    std::optional<QSet<QString>> All();
    // Reads the file (at most MaxImportBytes; only an ordinary text file) and
    // adds its numbers in one transaction; false with the reason in Error().
    bool Import(const QString &strFileName, ImportResult &objResult);
    // Adds numbers already in international form, all or none, in one transaction.
    bool AddMany(const QStringList &aNumbers, ImportResult &objResult);
    // The same for entries that keep the time they were first listed, as
    // when a list is carried into a new file.
    bool AddEntries(const QList<Entry> &aEntries, ImportResult &objResult);

private:
    QString m_strFileName;
    QString m_strConnection;
    QString m_strError;
    bool m_blnOpen = false;
};
