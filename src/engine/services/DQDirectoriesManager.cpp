/*
 * Passes each folder query on to DQStandardFolders and returns its answer unchanged; no path is
 * cached or checked here, so a different answer from that class shows at the very next call.
 */
#include "engine/services/DQDirectoriesManager.h"

#include "platform/DQStandardFolders.h"

QString DQDirectoriesManager::homeFolderPath()
{
    return DQStandardFolders::home();
}

QString DQDirectoriesManager::desktopFolderPath()
{
    return DQStandardFolders::desktop();
}

QString DQDirectoriesManager::documentsFolderPath()
{
    return DQStandardFolders::documents();
}

QString DQDirectoriesManager::musicFolderPath()
{
    return DQStandardFolders::music();
}

QString DQDirectoriesManager::moviesFolderPath()
{
    return DQStandardFolders::movies();
}

QString DQDirectoriesManager::picturesFolderPath()
{
    return DQStandardFolders::pictures();
}

QString DQDirectoriesManager::downloadsFolderPath()
{
    return DQStandardFolders::downloads();
}
