#pragma once

#include <QtGlobal>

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

// Makes the next identity handed out lngNext, so the wrap can be tried out.
void SetNextForTesting(qint32 lngNext);

} // namespace Identities
