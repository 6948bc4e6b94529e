// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Keeps secrets in the settings store without ever writing them in clear
// text: a value is sealed with a libsodium secret box whose key lives in the
// desktop keyring (Secret Service), or, where no keyring answers, in a key
// file only the user may read.
//
// The protected form is "qsbox1:" followed by the base64 of nonce and sealed
// box. Any other stored text is clear text from an earlier version: it is
// still read, and stored protected the first time it is.
namespace PasswordStore {

// The clear text of the setting; "" when it is absent or cannot be
// decrypted (the key was lost), never anything else. Clear text from an
// earlier version is stored protected on the way.
QString Read(const QString &strSection, const QString &strKey);
// Stores strClear protected ("" is stored as it is: it hides nothing).
// Raises QSError when no key can be kept or the store cannot be written.
void Write(const QString &strSection, const QString &strKey, const QString &strClear);

// The two steps of Read and Write on their own.
bool IsProtected(const QString &strStored);
QString Protect(const QString &strClear);
QString Unprotect(const QString &strStored);

// Where the key is kept when no keyring answers: "Orvanto/Quillsend/password.key"
// in the user's data folder.
QString KeyFilePath();
// Drops the key held for this run, so the next access looks it up again.
void ForgetKey();

} // namespace PasswordStore
