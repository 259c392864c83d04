#pragma once

#include "FileCalls.h"
#include "platform/Exceptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace songtable {

// Raised by the cell reads and writes of TSimpleDBase; carries only its message.
class EDBreadError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

using TFieldDescriptor = std::array<uint8_t, 32>;

// One dBase III table (version byte 3, no memo file) held entirely in memory. Whole-file operations
// report integer result codes: 0 for success, the class's own negative codes and 2300 to 2303, or the
// system's error number (errno) for a failing file operation. Cell reads and writes raise EDBreadError.
// Text is UTF-8 in the program and in the table's code page on disk. GUI thread only.
class TSimpleDBase {
public:
    // Result codes a caller may want to name.
    static constexpr int NoSuchFile = -33051;
    static constexpr int NoTableDefined = -33061;
    static constexpr int FileExists = -33062;
    // A field that would make the table exceed 255 fields or a record of 65535 bytes.
    static constexpr int TableFull = -33076;

    // The layout's own numbers, read and written in place in Header.
    static constexpr std::size_t RecordCountOffset = 4;
    static constexpr std::size_t HeaderLengthOffset = 8;
    static constexpr std::size_t RecordLengthOffset = 10;
    static constexpr std::size_t LanguageDriverOffset = 29;

    explicit TSimpleDBase(TFileCalls calls = TFileCalls::System());

    int DBopenFile(const std::string& fileName);
    void DBnewFile();
    int DBsetNewFieldData(const std::string& name, char type, uint8_t length);
    int DBappendField(const std::string& name, char type, uint8_t length);
    int PrepareTempRecordBuffer();
    int DBwriteTempField(const std::string& value, uint8_t index);
    // Inserts TempRec before the 0-based position, or in order of the sort field when `sorted`.
    int DBappendRecord(int position, bool sorted);
    std::string DBreadData(uint32_t field, uint32_t record) const;
    std::string DBreadInteger(uint32_t field, uint32_t record) const;
    void DBwriteData(const std::string& value, uint32_t field, uint32_t record);
    // The record number of the first match, 0 when there is none, -1 when the search is impossible.
    int64_t DBfindRecord(const std::string& value, uint32_t field) const;
    bool DBsortByField(uint32_t field, bool confirm);
    int DBsaveFile(const std::string& fileName, bool overwrite);
    int DBcloseFile();

    uint32_t RecordCount() const;
    uint16_t HeaderLength() const;
    uint16_t RecordLength() const;
    uint8_t LanguageDriver() const { return Header[LanguageDriverOffset]; }

    std::string TableFileName;
    std::array<uint8_t, 32> Header{};
    std::vector<TFieldDescriptor> Fields;
    uint8_t NumFields = 0;
    // All records back to back; empty while the table has none.
    std::vector<uint8_t> RecordData;
    // Field texts of the record being assembled, in the table's code page; element i is field i + 1.
    std::vector<std::string> TempRec;
    uint16_t CodePage = 0;
    std::string NewFieldName;
    char NewFieldType = 0;
    uint8_t NewFieldLength = 0;
    uint8_t NewFieldDecimals = 0;
    bool Modified = false;
    // The field the records are known to be ordered by; 0 for none.
    int SortField = 0;
    bool SortConfirmed = false;

private:
    void ClearTable();
    int ReadTable(const std::string& fileName);
    int WriteTable(const std::string& fileName);
    void SetRecordCount(uint32_t count);
    void SetHeaderLength(uint16_t length);
    void SetRecordLength(uint16_t length);
    char FieldType(uint32_t field) const;
    uint8_t FieldLength(uint32_t field) const;
    // Where a field's bytes start within a record.
    std::size_t FieldOffset(uint32_t field) const;
    uint8_t* CellBytes(uint32_t field, uint32_t record);
    void MarkAllValid();
    uint32_t SortedInsertIndex(const std::string& key) const;
    int64_t BinarySearch(const std::string& value, uint32_t field) const;

    TFileCalls calls_;
};

// The text of the warning that DBsortByField asks the user to confirm.
extern const std::string SortWarningText;

} // namespace songtable
