#include "selection/DQLibraryRecordReader.h"

#include "engine/DQFile.h"

#include <memory>
#include <mutex>

namespace {

std::mutex &readerLock()
{
    static std::mutex lock;
    return lock;
}

// Copied out under the lock, so a reader that is replaced while an operation runs stays alive
// for the lookup that took it.
std::shared_ptr<const DQLibraryRecordReader::Reader> &installedReader()
{
    static std::shared_ptr<const DQLibraryRecordReader::Reader> reader;
    return reader;
}

} // namespace

QVariantMap DQLibraryRecordReader::recordOf(const DQFile &file)
{
    std::shared_ptr<const Reader> reader;
    {
        std::lock_guard lock(readerLock());
        reader = installedReader();
    }
    return reader ? (*reader)(file) : file.info();
}

void DQLibraryRecordReader::setReaderForTesting(Reader reader)
{
    std::lock_guard lock(readerLock());
    installedReader() = reader ? std::make_shared<const Reader>(std::move(reader)) : nullptr;
}
