/*
 * Tests a helper that calls one member function or callable once for each element of a list, in
 * list order. Marker notes the names it receives, so its record can be compared with the list
 * passed in.
 */
#include "engine/services/DQObjectAdditions.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class Marker
{
public:
    void mark(const QString &name) { m_marked << name; }
    QStringList marked() const { return m_marked; }

private:
    QStringList m_marked;
};

} // namespace

TEST(DQObjectAdditions, memberIsSentOncePerElementInOrder)
{
    // Unsorted and with "b" twice, so that sorting the elements or dropping duplicates would be
    // noticed.
    const QStringList members = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")};

    Marker byReference;
    DQObjectAdditions::performSelector(byReference, &Marker::mark, members);
    EXPECT_EQ(byReference.marked(), members);

    auto shared = std::make_shared<Marker>();
    // The target may also be given as a pointer, with the same result as by reference.
    DQObjectAdditions::performSelector(shared.get(), &Marker::mark, members);
    EXPECT_EQ(shared->marked(), members);

    Marker untouched;
    DQObjectAdditions::performSelector(untouched, &Marker::mark, QStringList());
    EXPECT_TRUE(untouched.marked().isEmpty());
}

TEST(DQObjectAdditions, callableIsCalledOncePerElementInOrder)
{
    std::vector<int> seen;
    DQObjectAdditions::performSelector([&seen](int value) { seen.push_back(value); }, std::vector<int>{3, 1, 2});
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
}
