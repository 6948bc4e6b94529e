// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The text of the message being composed. It only ever holds characters the
// gateway accepts, and cuts itself into the parts sent as separate messages.
class QSMessage
{
public:
    static constexpr int PartSize = 160;
    static constexpr qint16 MaxMessageLength = 472; // three parts: 158 + 156 + 158

    // The parts to send, in order. Every part but the last ends with "..",
    // every part but the first begins with it. The empty text is one empty part.
    QStringList MessageParts() const;

    const QString &Text() const { return m_strText; }
    // Stores the text without its characters that are not allowed.
    void SetText(const QString &strText);

    // strText without the characters that are not allowed; strInvalidChars
    // receives each rejected character once, in order of first occurrence.
    static QString RemoveInvalidChars(const QString &strText, QString &strInvalidChars);
    static bool IsAllowedChar(QChar chr);

    static qint16 MaxLength() { return MaxMessageLength; }

private:
    QString m_strText;
};
