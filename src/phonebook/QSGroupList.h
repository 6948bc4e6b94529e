#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QSGroup;
class QSPhoneBook;
using QSGroupPtr = QExplicitlySharedDataPointer<QSGroup>;

// An insertion-ordered set of groups keyed by GroupID. A shared list keeps its
// groups alive; a weak list (a contact's GroupMembership) does not, and a
// group takes itself out of its members' weak lists when it ends, so neither
// kind ever holds a dangling group.
class QSGroupList
{
public:
    enum class Ownership { Shared, Weak };

    explicit QSGroupList(Ownership enmOwnership = Ownership::Shared);
    // A copy is always a shared list: it keeps the groups alive while a caller
    // walks it, even when they leave the original meanwhile.
    QSGroupList(const QSGroupList &objOther);
    QSGroupList(QSGroupList &&objOther) noexcept;
    QSGroupList &operator=(const QSGroupList &) = delete;
    ~QSGroupList();

    // The group named strGroupName, created (and added) when there is none.
    QSGroupPtr CreateGroup(const QString &strGroupName);
    // Empties the group, then drops it from this list.
    void DestroyGroup(QSGroup &objGroup);
    void Add(QSGroup &objGroup);
    void Remove(QSGroup &objGroup);
    // Raises QSError 5 when no group of the list has the identity.
    QSGroupPtr GetGroup(qint32 lngGroupID) const;
    qint32 Count() const { return static_cast<qint32>(m_items.size()); }
    // The names joined by strSep, each with strSep removed from it.
    QString AsString(const QString &strSep, const QSGroup *objExcludeGroup = nullptr) const;
    bool Exists(const QString &strGroupName) const { return FindByName(strGroupName) != nullptr; }
    bool ExistsID(qint32 lngGroupID) const { return Find(lngGroupID) != nullptr; }
    // The first group, in list order, with exactly that name (case counts).
    QSGroupPtr Lookup(const QString &strGroupName) const;
    QSGroupPtr GetFirstGroup() const;

    // The groups in order. A shared list keeps each one alive; entries of a
    // weak list stay valid while their groups are referenced elsewhere.
    const std::vector<QSGroup *> &Items() const { return m_items; }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }
    // 0-based position, or -1.
    qsizetype IndexOf(const QSGroup *objGroup) const;
    bool Contains(const QSGroup *objGroup) const;
    // Whether a group is held under the key text (GroupID in decimal); the
    // key test Utils::KeyExists asks this.
    bool contains(const QString &strKey) const;

private:
    friend class QSGroup;
    friend class QSPhoneBook;

    QSGroup *Find(qint32 lngGroupID) const;
    QSGroup *FindByName(const QString &strGroupName) const;
    void Clear();

    // Few groups: a linear scan beats a hash until the list grows past this.
    static constexpr std::size_t kIndexThreshold = 8;

    std::vector<QSGroup *> m_items;
    std::unique_ptr<QHash<qint32, QSGroup *>> m_objIndex;
    QSPhoneBook *m_objBook = nullptr; // told of every change, when set
    Ownership m_enmOwnership;
};
