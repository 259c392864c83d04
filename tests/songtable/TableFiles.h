#pragma once

#include "songtable/DbaseSimpleAccess.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace songtable::testing {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::filesystem::path GoldenFile(const std::string& name);

// A table file with one C field "A" of `fieldLength` bytes whose header declares `records` records of
// `recordLength` bytes; the record area holds that many blank bytes and the end mark follows.
std::vector<uint8_t> OneFieldFile(uint32_t records, uint16_t recordLength, uint8_t fieldLength);

// A fresh folder in the test program's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

struct TFieldSpec {
    std::string Name;
    char Type;
    uint8_t Length;
};

// Defines a new table field by field the way callers do; fails the test on any refused step.
void DefineTable(TSimpleDBase& table, const std::vector<TFieldSpec>& fields);
// Appends records unsorted at the end; each row gives the field texts in order.
void AppendRows(TSimpleDBase& table, const std::vector<std::vector<std::string>>& rows);
// Every text of one field, record 1 first.
std::vector<std::string> Column(const TSimpleDBase& table, uint32_t field);

} // namespace songtable::testing
