// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace EmailAddresses {

// The plain check of the account's reply-to address: letters, digits and
// "@_-'." only, one "@", and a dot after it that is neither right after it
// nor last.
bool IsValidEmailAddress(const QString &strEmail);

} // namespace EmailAddresses
