// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <cstddef>

class QSContact;
class QSGroup;

// The identities of contacts and groups: one process-wide counter, each value
// greater than 0, unique among the objects alive at the same time and never
// stored. A registry of the live objects makes a look-up by identity a hash
// probe and lets the counter skip values still in use once it wraps after
// 2^31 - 1 creations.
namespace Identities {

qint32 Acquire(QSContact *objContact);
qint32 Acquire(QSGroup *objGroup);
void Release(qint32 lngID);

// The live object with that identity, or nullptr (also for the other kind).
QSContact *FindContact(qint32 lngID);
QSGroup *FindGroup(qint32 lngID);

// The identity whose decimal text is strKey ("17"), or 0 when the text is not
// exactly such a key ("017", "+17", " 17" are not): collections are keyed by
// that text.
qint32 FromKey(const QString &strKey);

// Room for lngMore objects besides those alive, made at once: a phone book
// about to be read would otherwise move the whole table at every doubling.
void Reserve(std::size_t lngMore);

// For a reader that makes objects on several threads and numbers them in
// file order: the first of lngCount consecutive identities that no live
// object has and the counter then passes over, or 0 when there is no such
// run (after a wrap), with room made for them. AcquireGiven registers an
// object under one of them, on any thread while no other call of this
// module runs; Given counts them in once those threads are done.
qint32 AcquireBlock(qint32 lngCount);
void AcquireGiven(QSContact *objContact, qint32 lngID);
void AcquireGiven(QSGroup *objGroup, qint32 lngID);
void Given(std::size_t lngCount);

// Makes the next identity handed out lngNext, so the wrap can be tried out.
void SetNextForTesting(qint32 lngNext);

} // namespace Identities
