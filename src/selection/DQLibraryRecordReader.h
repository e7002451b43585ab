#pragma once

#include <QVariantMap>

#include <functional>

class DQFile;

// Where auto-selection reads a member's media-library record. In the program that is always the
// file's own record (DQFile::info, which reads the photo or music library on first need); tests
// judge the library rules on made-up records instead, without writing library files.
class DQLibraryRecordReader
{
public:
    DQLibraryRecordReader() = delete;

    // The record of the file; empty outside a library.
    static QVariantMap recordOf(const DQFile &file);

    // Replaces the source of records for the whole process; an empty function restores the files'
    // own records. Set it before the operations it is meant for start: they may run on any thread.
    using Reader = std::function<QVariantMap(const DQFile &file)>;
    static void setReaderForTesting(Reader reader);
};
