// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

// Fields in a message that each recipient's own text replaces: "<name>" with
// the contact's name, "<first name>" with its first word. Matched without
// regard to case; any other text in angle brackets is ordinary text.
namespace NameFields {

inline constexpr QStringView Name = u"<name>";
inline constexpr QStringView FirstName = u"<first name>";

bool HasFields(QStringView strText);

// strName as the message filter lets it through: a letter it does not allow
// becomes its base letter where it has one (ë → e, ł → l), else is left out.
// A name is one line, so line breaks and tabs become spaces.
QString AllowedName(QStringView strName);

// Whether a contact's name is no name but a number (a number typed in the
// "To:" box names its contact as typed): no letter, and a digit.
bool IsNumberName(QStringView strName);

// strText with every field replaced by the recipient's name. Without a
// usable name (empty, a number, or nothing the filter allows) the field is
// left out with the space or comma that would read wrongly without it.
QString Fill(QStringView strText, const QString &strName);

} // namespace NameFields
