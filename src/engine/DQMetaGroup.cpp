/*
 * Turns a category code into its name, colour and dot through one constant table, and keeps that
 * category's running totals. The constructor copies the look into the object, so later setters
 * change that object alone while the static lookups still answer from the table. Each counter is
 * updated atomically by itself, so a reader may see a new group count beside a size not yet
 * raised.
 */
#include "engine/DQMetaGroup.h"

#include "engine/DQMetaGroupID.h"
#include "platform/DQLocalizedStrings.h"

#include <iterator>

namespace {

struct CategoryLook
{
    // A key for DQLocalizedStrings, not text to show.
    const char *nameKey;
    const char *dotImage; // empty: no dot
    DQColor color;
};

// Indexed by DQMetaGroupID.
constexpr CategoryLook kCategories[] = {
    {"MetaGroupName_AllFiles", "", {0, 0, 0, 1.0}},
    {"MetaGroupName_Other", "LimeDot", {217, 224, 33, 1.0}},
    {"MetaGroupName_Documents", "GreenDot", {136, 201, 48, 1.0}},
    {"MetaGroupName_Pictures", "OrangeDot", {247, 147, 30, 1.0}},
    {"MetaGroupName_Music", "BlueDot", {0, 153, 255, 1.0}},
    {"MetaGroupName_Movies", "PurpleDot", {207, 50, 207, 1.0}},
    {"MetaGroupName_Archives", "CyanDot", {0, 181, 181, 1.0}},
    {"MetaGroupName_Folders", "RedDot", {237, 30, 121, 1.0}},
};

// An unknown code is named like "other" but has no dot and is drawn black.
constexpr CategoryLook kUnknownCategory = {"MetaGroupName_Other", "", {0, 0, 0, 1.0}};

const CategoryLook &lookForID(int groupID)
{
    // Both ends are checked because the code is a plain int: 0 to 7 index the table, -1 and 8 get
    // the fallback.
    if (groupID < 0 || groupID >= static_cast<int>(std::size(kCategories)))
        return kUnknownCategory;
    return kCategories[groupID];
}

void subtractSaturating(std::atomic<quint64> &counter, quint64 n)
{
    quint64 current = counter.load(std::memory_order_acquire);
    // A plain subtraction would wrap: 3 less 5 must store 0, not a huge number. A failed exchange
    // reloads current, so the result is worked out again from the fresh value.
    while (!counter.compare_exchange_weak(current, current > n ? current - n : 0, std::memory_order_acq_rel))
        ;
}

} // namespace

DQMetaGroup::DQMetaGroup(int groupID)
    : m_groupID(groupID), m_name(stringType(groupID)), m_color(colorForID(groupID)), m_dotImage(imageForID(groupID))
{}

void DQMetaGroup::incCount()
{
    m_count.fetch_add(1, std::memory_order_acq_rel);
}

void DQMetaGroup::decCount()
{
    subtractSaturating(m_count, 1);
}

void DQMetaGroup::incFilesCount(quint64 n)
{
    m_filesCount.fetch_add(n, std::memory_order_acq_rel);
}

void DQMetaGroup::decFilesCount(quint64 n)
{
    // What exceeds the total is forgotten, so order matters: from 3, taking 5 and then adding 5
    // gives 5.
    subtractSaturating(m_filesCount, n);
}

void DQMetaGroup::incSize(quint64 n)
{
    m_size.fetch_add(n, std::memory_order_acq_rel);
}

void DQMetaGroup::decSize(quint64 n)
{
    subtractSaturating(m_size, n);
}

QString DQMetaGroup::description() const
{
    return QString::number(m_groupID);
}

QString DQMetaGroup::stringType(int groupID)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(lookForID(groupID).nameKey));
}

DQColor DQMetaGroup::colorForID(int groupID)
{
    return lookForID(groupID).color;
}

QString DQMetaGroup::imageForID(int groupID)
{
    return QString::fromLatin1(lookForID(groupID).dotImage);
}
