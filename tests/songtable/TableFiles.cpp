/*
 * Builds the raw files, scratch folders and tables that the tests work on. Byte vectors go to disk
 * and back through two binary helpers, while the table helpers drive a TSimpleDBase through its
 * public calls: fields are staged and appended, the record buffer is prepared, then rows are
 * assembled in it and appended. The ASSERT macros return just from the helper they stand in, so a
 * test runs on after a failed step here.
 */
#include "TableFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

#include "TempFolders.h"

namespace songtable::testing {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path GoldenFile(const std::string& name) {
    return std::filesystem::path(SONGTABLE_TEST_DATA) / name;
}

std::vector<uint8_t> OneFieldFile(uint32_t records, uint16_t recordLength, uint8_t fieldLength) {
    constexpr std::size_t headerLength = 32 + 32 + 1;
    std::vector<uint8_t> bytes(headerLength, 0);
    bytes[0] = 3;
    // The count is stored low byte first: 258 records become 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>(records >> (8 * i));
    bytes[8] = headerLength;
    bytes[10] = static_cast<uint8_t>(recordLength);
    bytes[11] = static_cast<uint8_t>(recordLength >> 8);
    bytes[32] = 'A';
    bytes[43] = 'C';
    bytes[48] = fieldLength;
    bytes[64] = 0x0D;
    // Two records of 3 bytes give 65 + 6 = 71 bytes before the end mark; the product is taken in
    // size_t.
    bytes.resize(headerLength + std::size_t{records} * recordLength, 0x20);
    bytes.push_back(0x1A);
    return bytes;
}

TTempDir::TTempDir() {
    path_ = testsupport::NewTempFolder("songtable");
}

TTempDir::~TTempDir() {
    std::error_code error;
    // A test may have taken rights from the folder, which would stop its removal. The error_code
    // overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(path_, error);
}

std::vector<std::string> TTempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

void DefineTable(TSimpleDBase& table, const std::vector<TFieldSpec>& fields) {
    table.DBnewFile();
    for (const TFieldSpec& field : fields) {
        ASSERT_EQ(table.DBsetNewFieldData(field.Name, field.Type, field.Length), 0) << field.Name;
        ASSERT_EQ(table.DBappendField(field.Name, field.Type, field.Length), 0) << field.Name;
    }
    ASSERT_EQ(table.PrepareTempRecordBuffer(), 0);
}

void AppendRows(TSimpleDBase& table, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) {
        ASSERT_EQ(table.PrepareTempRecordBuffer(), 0);
        for (std::size_t i = 0; i < row.size(); ++i)
            ASSERT_EQ(table.DBwriteTempField(row[i], static_cast<uint8_t>(i)), 0);
        // The position is the number of records in front, so the current count means the end.
        ASSERT_EQ(table.DBappendRecord(static_cast<int>(table.RecordCount()), false), 0);
    }
}

std::vector<std::string> Column(const TSimpleDBase& table, uint32_t field) {
    std::vector<std::string> texts;
    for (uint32_t r = 1; r <= table.RecordCount(); ++r)
        texts.push_back(table.DBreadData(field, r));
    return texts;
}

} // namespace songtable::testing
