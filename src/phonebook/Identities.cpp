#include "phonebook/Identities.h"

#include <QHash>

#include <limits>

namespace Identities {
namespace {

// Contacts and groups share one space of identities; the low bit of the stored
// pointer tells them apart (both types are at least 4-byte aligned).
constexpr quintptr kGroupTag = 1;

struct Registry
{
    QHash<qint32, quintptr> objLive;
    qint32 lngNext = 1;
};

Registry &TheRegistry()
{
    // Never destroyed: objects released from static destructors still find it.
    static Registry *objRegistry = new Registry;
    return *objRegistry;
}

qint32 AcquireTagged(quintptr lngTagged)
{
    Registry &objRegistry = TheRegistry();
    // Fewer than 2^31 objects fit in memory, so a free value always exists.
    for (;;) {
        const qint32 lngID = objRegistry.lngNext;
        objRegistry.lngNext = lngID == std::numeric_limits<qint32>::max() ? 1 : lngID + 1;
        if (!objRegistry.objLive.contains(lngID)) {
            objRegistry.objLive.insert(lngID, lngTagged);
            return lngID;
        }
    }
}

} // namespace

qint32 Acquire(QSContact *objContact)
{
    return AcquireTagged(reinterpret_cast<quintptr>(objContact));
}

qint32 Acquire(QSGroup *objGroup)
{
    return AcquireTagged(reinterpret_cast<quintptr>(objGroup) | kGroupTag);
}

void Release(qint32 lngID)
{
    TheRegistry().objLive.remove(lngID);
}

QSContact *FindContact(qint32 lngID)
{
    const quintptr lngTagged = TheRegistry().objLive.value(lngID, 0);
    return (lngTagged & kGroupTag) ? nullptr : reinterpret_cast<QSContact *>(lngTagged);
}

QSGroup *FindGroup(qint32 lngID)
{
    const quintptr lngTagged = TheRegistry().objLive.value(lngID, 0);
    return (lngTagged & kGroupTag) ? reinterpret_cast<QSGroup *>(lngTagged & ~kGroupTag) : nullptr;
}

void SetNextForTesting(qint32 lngNext)
{
    TheRegistry().lngNext = lngNext > 0 ? lngNext : 1;
}

} // namespace Identities
