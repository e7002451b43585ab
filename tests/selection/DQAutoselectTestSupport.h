#pragma once

#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "selection/DQAutoselectListItem.h"
#include "selection/DQAutoselectLists.h"
#include "support/TestSupport.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <memory>

namespace dqtest {

// A private defaults store and a private real home, so the first-run entries land in a folder of
// the test's own.
class AutoselectFixture : public ::testing::Test
{
protected:
    static constexpr int always = DQAutoselectCategoryAlways;
    static constexpr int never = DQAutoselectCategoryNever;

    void SetUp() override
    {
        DQUserAccount::setRealHomeDirectoryForTesting(m_home.path());
        resetDefaults();
    }
    void TearDown() override
    {
        m_defaults.reset();
        DQUserAccount::setRealHomeDirectoryForTesting(QString());
    }

    void resetDefaults()
    {
        m_defaults.reset();
        m_defaults =
            std::make_unique<DQUserDefaults>(m_files.filePath(QStringLiteral("defaults-%1.plist").arg(++m_generation)));
    }

    // Marks the first-run entries as written, so a store leaves the list to the test.
    void skipFirstRun()
    {
        m_defaults->setBool(DQAutoselectLists::kDefaultSetKey, true);
        m_defaults->setBool(DQAutoselectLists::kMailDownloadsSetKey, true);
    }

    static QVariantMap entry(const QString &path, int category, bool enabled = true,
                             const QString &linkedPath = QString())
    {
        DQAutoselectListItem item(QVariantMap{});
        item.setPath(path);
        item.setCategory(category);
        item.setEnabled(enabled);
        item.setLinkedPath(linkedPath);
        return item.userDefaultValue();
    }

    QVariantList storedList() const { return m_defaults->arrayForKey(DQAutoselectLists::kAutoselectListKey); }

    TempTree m_home;
    TempTree m_files;
    std::unique_ptr<DQUserDefaults> m_defaults;
    int m_generation = 0;
};

} // namespace dqtest
