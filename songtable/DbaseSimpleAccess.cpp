/*
 * Holds one dBase table wholly in memory: the 32-byte header, the 32-byte field descriptors and
 * one flat block of fixed-width records. Opening checks the declared sizes against the file before
 * loading the block; reads, searches, sorts and edits then work on memory, and a save writes
 * everything again. Callers exchange cell values as UTF-8, while widths count code page bytes.
 * SortField names the field the records are ordered by and drops to 0 when that order may be lost.
 * A record is appended from TempRec, which must first be sized to the fields and filled.
 */
#include "DbaseSimpleAccess.h"

#include "CodePages.h"
#include "FieldText.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace songtable {

// DBsortByField shows this when asked to confirm, because MarkAllValid then overwrites the flag
// byte of every record.
const std::string SortWarningText = "--------------- WARNING ---------------\r"
                                    "---------- If You proceed now ----------\r"
                                    "\r"
                                    "\r"
                                    "... then Tabulon removes the DELETE flag from all records !\r"
                                    "\r"
                                    "Removing the DELETE flag may result in inkonsistent data \r"
                                    "in case there already are \"deleted\" records in Your Database File !";

namespace {

// First byte of a record that is not marked deleted; the fields follow it, which is why field
// offsets start at 1.
constexpr uint8_t ValidFlag = 0x20;
constexpr uint8_t Terminator = 0x0D;
// One byte written after the last record. ReadTable demands room for it only when the table has
// records.
constexpr uint8_t EndMark = 0x1A;
constexpr std::size_t HeaderSize = 32;
constexpr std::size_t DescriptorSize = 32;
constexpr std::size_t NameOffset = 0;
constexpr std::size_t NameSize = 11;
constexpr std::size_t TypeOffset = 11;
constexpr std::size_t LengthOffset = 16;
constexpr std::size_t DecimalsOffset = 17;

// Guards the types given for new fields. ReadTable does not apply it, so a loaded table may hold
// other types, which DBwriteData then shapes as left-aligned text.
bool IsFieldType(char type) {
    return type == 'C' || type == 'D' || type == 'F' || type == 'L' || type == 'M' || type == 'N';
}

// Types whose values are right-aligned and carry decimals.
bool IsNumericType(char type) {
    return type == 'N' || type == 'F';
}

// The error_code overload turns a failed lookup into false instead of an exception; a directory
// also counts as no file.
bool IsExistingFile(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(fileName, error);
}

// Words are stored low byte first whatever the machine's byte order: the bytes 21 00 (hex) give
// 33.
uint16_t GetWord(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void PutWord(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Closes the descriptor on every return path of ReadTable. A return of errno is evaluated before
// the destructor runs, so close cannot change the reported error.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : fd_(fd) {}
    ~TFileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads `count` bytes at `offset`: 0, `shortReadResult` when the file ends first, or the error number.
int ReadBlock(const TFileCalls& calls, int fd, void* buffer, std::size_t count, off_t offset,
              int shortReadResult) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    // A read may deliver less than asked, so the loop continues at offset + done until the block
    // is full. A count of 0 succeeds without reading, as for a table without records.
    while (done < count) {
        const ssize_t got = calls.Read(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        // A signal interrupted the call before any data arrived; the same range is simply asked
        // for again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return shortReadResult;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

} // namespace

// ClearTable also sets the starting state, in which Header[0] is 0 and DBsaveFile refuses to
// write.
TSimpleDBase::TSimpleDBase(TFileCalls calls) : calls_(std::move(calls)) {
    ClearTable();
}

// Four bytes, low byte first: 300 records are stored as 2C 01 00 00 (hex). Each byte is widened
// before the shift so that the top one cannot run into a sign bit.
uint32_t TSimpleDBase::RecordCount() const {
    const uint8_t* p = Header.data() + RecordCountOffset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t TSimpleDBase::HeaderLength() const {
    return GetWord(Header.data() + HeaderLengthOffset);
}

uint16_t TSimpleDBase::RecordLength() const {
    return GetWord(Header.data() + RecordLengthOffset);
}

void TSimpleDBase::SetRecordCount(uint32_t count) {
    for (std::size_t i = 0; i < 4; ++i)
        Header[RecordCountOffset + i] = static_cast<uint8_t>(count >> (8 * i));
}

void TSimpleDBase::SetHeaderLength(uint16_t length) {
    PutWord(Header.data() + HeaderLengthOffset, length);
}

void TSimpleDBase::SetRecordLength(uint16_t length) {
    PutWord(Header.data() + RecordLengthOffset, length);
}

// Forgets the table and any consent to sort. TempRec, TableFileName and the NewField values stay
// as they are, so after DBnewFile the temp record must be prepared again for the new fields.
void TSimpleDBase::ClearTable() {
    Header.fill(0);
    CodePage = 0;
    NumFields = 0;
    Modified = false;
    SortField = 0;
    SortConfirmed = false;
    Fields.clear();
    RecordData.clear();
}

// Precondition: field is 1..NumFields. Nothing is checked here, and 0 would wrap around to a huge
// index.
char TSimpleDBase::FieldType(uint32_t field) const {
    return static_cast<char>(Fields[field - 1][TypeOffset]);
}

uint8_t TSimpleDBase::FieldLength(uint32_t field) const {
    return Fields[field - 1][LengthOffset];
}

// Adds up the widths of the fields before this one, starting behind the flag byte. With widths 10,
// 5 and 8, field 3 begins at 1 + 10 + 5 = 16.
std::size_t TSimpleDBase::FieldOffset(uint32_t field) const {
    std::size_t offset = 1;
    for (uint32_t f = 1; f < field; ++f)
        offset += FieldLength(f);
    return offset;
}

// A missing file is reported before anything is cleared, so the current table survives it. Once
// reading has begun the old table is gone, and a failure leaves an empty one rather than a
// half-read one.
int TSimpleDBase::DBopenFile(const std::string& fileName) {
    if (!IsExistingFile(fileName))
        return NoSuchFile;
    ClearTable();
    const int result = ReadTable(fileName);
    if (result != 0) {
        ClearTable();
        return result;
    }
    // Its result needs no check: ReadTable has already refused a table without fields.
    PrepareTempRecordBuffer();
    TableFileName = fileName;
    return 0;
}

// Returns 0, a positive errno, or a negative code of its own for each format check. It fills the
// members as it goes, so DBopenFile must clear them after a failure.
int TSimpleDBase::ReadTable(const std::string& fileName) {
    // Opened for writing too, like the table's own program does, so a write-protected table is refused.
    TFileHandle file(::open(fileName.c_str(), O_RDWR | O_CLOEXEC));
    if (file.Get() < 0)
        return errno;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return errno;
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    if (fileSize == 0)
        return -33011;

    if (int result = ReadBlock(calls_, file.Get(), Header.data(), HeaderSize, 0, -33012); result != 0)
        return result;
    if (Header[0] != 3)
        return -33013;
    const uint16_t headerLength = HeaderLength();
    // The header length covers 32 bytes of header, 32 for each field and 1 terminator. Three
    // fields give 129: the remainder by 32 is 1, and 129 / 32 - 1 gives back 3.
    if (headerLength % 32 != 1 || headerLength > fileSize)
        return -33014;
    // The count is held in 8 bits, so a header declaring 256 fields counts none.
    NumFields = static_cast<uint8_t>(headerLength / 32 - 1);
    CodePage = CodePageOfMark(LanguageDriver());
    // Computed in 64 bits because a 32-bit count times a 16-bit length can exceed 32 bits.
    // Checking it against the file size first keeps a false count from making the resize below ask
    // for far more memory than the file could fill.
    const uint64_t recordBytes = static_cast<uint64_t>(RecordCount()) * RecordLength();
    if (headerLength + recordBytes + (RecordCount() != 0 ? 1 : 0) > fileSize)
        return -33016;

    if (NumFields == 0)
        return -33021;
    Fields.resize(NumFields);
    for (std::size_t i = 0; i < NumFields; ++i) {
        const off_t offset = static_cast<off_t>(HeaderSize + i * DescriptorSize);
        if (int result = ReadBlock(calls_, file.Get(), Fields[i].data(), DescriptorSize, offset, -33023);
            result != 0)
            return result;
    }
    uint8_t terminator = 0;
    const auto terminatorOffset = static_cast<off_t>(HeaderSize + NumFields * DescriptorSize);
    if (int result = ReadBlock(calls_, file.Get(), &terminator, 1, terminatorOffset, -33024); result != 0)
        return result;
    // The byte behind the last descriptor confirms that the field count taken from the header
    // length is right.
    if (terminator != Terminator)
        return -33025;

    RecordData.resize(recordBytes);
    return ReadBlock(calls_, file.Get(), RecordData.data(), recordBytes, headerLength, -33033);
}

// Starts with no fields: 33 is the 32-byte header plus the terminator. Record length 0 tells
// DBappendField that the flag byte is not counted yet. Mark 0x03 and code page 1252 belong
// together in CodePageMarks and must change together.
void TSimpleDBase::DBnewFile() {
    ClearTable();
    Header[0] = 3;
    SetHeaderLength(33);
    SetRecordLength(0);
    Header[LanguageDriverOffset] = 0x03;
    CodePage = 1252;
}

// First step of adding a field: stores the type, length and decimals that DBappendField puts into
// the descriptor. An illegal type is shown in a box and leaves the stored values unchanged.
int TSimpleDBase::DBsetNewFieldData(const std::string& name, char type, uint8_t length) {
    if (!IsFieldType(type)) {
        platform::Dialogs().MessageDlg("", "DebugMessage:  Error in DBsetNewFieldData - illegal FieldType",
                                       platform::TMsgDlgType::mtInformation, platform::mbOK);
        return -1;
    }
    NewFieldName = name.substr(0, NameSize);
    NewFieldType = type;
    NewFieldLength = length;
    // Type F gets two decimals, so DBappendField demands a length of at least 3 for it; for N a
    // length of 1 is enough.
    NewFieldDecimals = type == 'F' ? 2 : 0;
    return 0;
}

// Second step of adding a field: the name comes from the argument, the descriptor's type, length
// and decimals from DBsetNewFieldData. All checks run before the first change, so a refused call
// leaves the table as it was. TempRec does not grow along; call PrepareTempRecordBuffer before the
// next record.
int TSimpleDBase::DBappendField(const std::string& name, char type, uint8_t length) {
    if (name.empty())
        return -33071;
    if (!IsFieldType(type))
        return -33072;
    if (length == 0)
        return -33073;
    if (IsNumericType(type) && NewFieldLength < NewFieldDecimals + 1)
        return -33074;
    // Decimals left over from a stored type F do not fit an argument type that is not numeric.
    if (!IsNumericType(type) && NewFieldDecimals > 0)
        return -33075;
    const uint16_t oldLength = RecordLength();
    // The first field also brings the flag byte: lengths 10 and then 5 give record lengths 11 and
    // 16. The sum is held in 32 bits so that passing the 16-bit limit of the header is noticed
    // instead of wrapping.
    const uint32_t newLength = oldLength == 0 ? NewFieldLength + 1u : oldLength + NewFieldLength;
    if (NumFields == 255 || newLength > 0xFFFF)
        return TableFull;

    // The name fills exactly 11 bytes, padded with blanks or cut: "Title" becomes "TITLE" and six
    // blanks. Only a to z are raised, so other bytes stay the same in any locale.
    std::string formatted = name;
    if (formatted.size() < NameSize)
        formatted.resize(NameSize, ' ');
    formatted.resize(NameSize);
    std::transform(formatted.begin(), formatted.end(), formatted.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    NewFieldName = formatted;

    TFieldDescriptor descriptor{};
    std::copy(formatted.begin(), formatted.end(), descriptor.begin() + NameOffset);
    descriptor[TypeOffset] = static_cast<uint8_t>(NewFieldType);
    descriptor[LengthOffset] = NewFieldLength;
    descriptor[DecimalsOffset] = NewFieldDecimals;
    Fields.push_back(descriptor);
    ++NumFields;

    // Records gain the new field blank at their end; the length grows with them so that the records
    // stay where the header says they are.
    const uint32_t records = RecordCount();
    if (records > 0) {
        // Going from length 11 to 16, record 2 moves from byte 11 to byte 16, and the five bytes
        // after each old record stay blank. The order of the records is unchanged, so SortField
        // remains true.
        std::vector<uint8_t> widened(static_cast<std::size_t>(newLength) * records, ' ');
        if (!RecordData.empty())
            for (uint32_t r = 0; r < records; ++r)
                std::copy_n(RecordData.begin() + static_cast<std::ptrdiff_t>(r) * oldLength, oldLength,
                            widened.begin() + static_cast<std::ptrdiff_t>(r) * newLength);
        RecordData = std::move(widened);
    }
    SetRecordLength(static_cast<uint16_t>(newLength));
    SetHeaderLength(static_cast<uint16_t>(HeaderLength() + 32));
    Modified = true;
    return 0;
}

// Sizes each element to its field's width in blanks. DBwriteTempField relies on these sizes, and
// DBappendRecord on their sum plus the flag byte matching the record length.
int TSimpleDBase::PrepareTempRecordBuffer() {
    if (NumFields == 0)
        return -33091;
    TempRec.assign(NumFields, std::string());
    for (uint32_t f = 1; f <= NumFields; ++f)
        TempRec[f - 1] = std::string(FieldLength(f), ' ');
    return 0;
}

// The index counts from 0 here, unlike the field numbers elsewhere. The comparison is made in int,
// so without fields the limit is -1 and index 0 is refused too.
int TSimpleDBase::DBwriteTempField(const std::string& value, uint8_t index) {
    if (static_cast<int>(index) > static_cast<int>(NumFields) - 1)
        return -33081;
    if (index >= TempRec.size())
        return -33082;
    std::string& element = TempRec[index];
    // Converted before cutting, since the width counts code page bytes: "ü" takes two bytes in
    // UTF-8 but one in 1252. "AB" in a field of four becomes "AB" and two blanks.
    const std::string converted = ToCodePage(value, CodePage);
    const std::size_t taken = std::min(converted.size(), element.size());
    std::fill(std::copy_n(converted.begin(), taken, element.begin()), element.end(), ' ');
    return 0;
}

// Builds a record from TempRec and inserts it. Unsorted, `position` is the number of records that
// stay in front of it, clamped to 0..RecordCount. TempRec is not emptied, so its values carry over
// to the next record unless rewritten.
int TSimpleDBase::DBappendRecord(int position, bool sorted) {
    if (TempRec.empty()) {
        platform::Dialogs().MessageDlg("", "DbgMSg:  DBaddRecord 2300\rLength( TempRec) = 0",
                                       platform::TMsgDlgType::mtInformation, platform::mbOK);
        return 2300;
    }
    if (TempRec.size() != NumFields)
        return 2301;
    std::string record(1, static_cast<char>(ValidFlag));
    for (const std::string& element : TempRec)
        record += element;
    // Also refuses a loaded table whose declared record length differs from the sum of its fields;
    // inserting there would shift every later record.
    if (record.size() != RecordLength())
        return 2303;

    const uint32_t records = RecordCount();
    uint32_t index = 0;
    if (records > 0) {
        // A sorted insert needs a known order, so an unsorted table is first sorted by field 1.
        // The question is asked only if the user has not yet agreed for this table.
        if (sorted && SortField < 1)
            DBsortByField(1, !SortConfirmed);
        if (sorted && SortField >= 1) {
            index =
                SortedInsertIndex(FromCodePage(TempRec[static_cast<std::size_t>(SortField) - 1], CodePage));
        } else {
            // Also where the user declined the sort that a sorted insert needs: the record is kept.
            index = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, records));
            SortField = 0;
        }
    }
    const auto at = RecordData.begin() + static_cast<std::ptrdiff_t>(index) * RecordLength();
    RecordData.insert(at, record.begin(), record.end());
    SetRecordCount(records + 1);
    Modified = true;
    return 0;
}

// Finds the first record greater than the key and inserts before it, so a new record lands behind
// its equals: B into A, B, B, C gives index 3. The result counts from 0.
uint32_t TSimpleDBase::SortedInsertIndex(const std::string& key) const {
    const char type = FieldType(static_cast<uint32_t>(SortField));
    const uint32_t records = RecordCount();
    for (uint32_t r = 1; r <= records; ++r)
        if (CompareFieldTexts(type, DBreadData(static_cast<uint32_t>(SortField), r), key) > 0)
            return r - 1;
    return records;
}

// Field 0 returns the raw flag byte; other fields return the whole padded cell as UTF-8, so
// callers that compare must trim it. A table without fields yields an empty string, while numbers
// out of range throw.
std::string TSimpleDBase::DBreadData(uint32_t field, uint32_t record) const {
    if (NumFields == 0)
        return {};
    if (field > NumFields)
        throw EDBreadError("DBreadData: FieldNum out of range!");
    if (record == 0 || record > RecordCount())
        throw EDBreadError("DBreadData: RecordNum out of range! (" + std::to_string(record) + ")");
    if (RecordData.empty())
        throw EDBreadError("DBreadData: no data in file!");
    const std::size_t start = static_cast<std::size_t>(record - 1) * RecordLength();
    if (field == 0)
        return std::string(1, static_cast<char>(RecordData[start]));
    const std::size_t offset = FieldOffset(field);
    // A file may declare a record shorter than its fields.
    if (offset + FieldLength(field) > RecordLength())
        throw EDBreadError("DBreadData: field lies outside the record!");
    const auto* bytes = reinterpret_cast<const char*>(RecordData.data() + start + offset);
    return FromCodePage(std::string(bytes, FieldLength(field)), CodePage);
}

// A cell that does not parse as an integer yields an empty string rather than an error.
std::string TSimpleDBase::DBreadInteger(uint32_t field, uint32_t record) const {
    const auto value = ParseFieldInteger(DBreadData(field, record));
    return value ? std::to_string(*value) : std::string();
}

// Checks nothing, so the caller must have validated field and record as DBwriteData does. The
// pointer lasts only until RecordData is next resized or replaced.
uint8_t* TSimpleDBase::CellBytes(uint32_t field, uint32_t record) {
    return RecordData.data() + static_cast<std::size_t>(record - 1) * RecordLength() +
           (field == 0 ? 0 : FieldOffset(field));
}

void TSimpleDBase::DBwriteData(const std::string& value, uint32_t field, uint32_t record) {
    if (NumFields == 0)
        return;
    if (field > NumFields)
        throw EDBreadError("DBwriteData: FieldNum out of range!");
    if (record == 0 || record > RecordCount())
        throw EDBreadError("DBwriteData: RecordNum out of range!");
    if (RecordData.empty())
        throw EDBreadError("DBwriteData: no data in file!");
    if (field == 0) {
        if (value.size() != 1)
            throw EDBreadError("DBwriteData: length of DELETED-marker <> 0");
        *CellBytes(0, record) = static_cast<uint8_t>(value[0]);
        Modified = true;
        return;
    }
    const std::size_t length = FieldLength(field);
    if (FieldOffset(field) + length > RecordLength())
        throw EDBreadError("DBwriteData: field lies outside the record!");
    const std::string converted = ToCodePage(value, CodePage);
    std::string shaped;
    const char type = FieldType(field);
    if (type == 'D') {
        // YYYY-MM-DD is stored as YYYYMMDD.
        const auto part = [&](std::size_t from, std::size_t count) {
            return from < converted.size() ? converted.substr(from, count) : std::string();
        };
        // Skips the separators at positions 4 and 7: "2024-03-15" becomes "20240315". The lambda
        // guards substr, which throws when its start lies beyond the end of a short text.
        shaped = part(0, 4) + part(5, 2) + part(8, 2);
        if (shaped.size() > length)
            throw EDBreadError("DBwriteData:  length of String > FieldLength ");
    } else if (IsNumericType(type)) {
        // In a width of 5, "42" is stored behind three blanks; a longer text keeps only its last
        // five bytes.
        shaped = converted.size() >= length ? converted.substr(converted.size() - length)
                                            : std::string(length - converted.size(), ' ') + converted;
    } else {
        shaped = converted.substr(0, length);
        shaped.resize(length, ' ');
    }
    std::copy(shaped.begin(), shaped.end(), CellBytes(field, record));
    // The records may no longer be in the order the search relies on.
    if (static_cast<int>(field) == SortField)
        SortField = 0;
    Modified = true;
}

// Returns the record number from 1, 0 when nothing matches, or -1 when the field number is invalid
// or the value is too wide for the field. Both sides are trimmed because stored cells are padded
// with blanks.
int64_t TSimpleDBase::DBfindRecord(const std::string& value, uint32_t field) const {
    const std::string wanted = TrimBlanks(value);
    if (field == 0 || field > NumFields)
        return -1;
    if (ToCodePage(wanted, CodePage).size() > FieldLength(field))
        return -1;
    if (static_cast<int>(field) == SortField)
        return BinarySearch(wanted, field);
    const uint32_t records = RecordCount();
    for (uint32_t r = 1; r <= records; ++r)
        if (TrimBlanks(DBreadData(field, r)) == wanted)
            return r;
    return 0;
}

// Precondition: the records are ordered by this field, which DBfindRecord checks through
// SortField. An empty table starts with high at 0, so the loop is skipped and 0 is returned.
int64_t TSimpleDBase::BinarySearch(const std::string& value, uint32_t field) const {
    // The search follows the order the sort produced; a match must still be exact, so where that order
    // holds several texts as equal (letter case, 05 and 5) the run of them is searched.
    const char type = FieldType(field);
    const auto text = [&](int64_t record) {
        return TrimBlanks(DBreadData(field, static_cast<uint32_t>(record)));
    };
    int64_t low = 1;
    int64_t high = RecordCount();
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const std::string stored = text(middle);
        if (stored == value)
            return middle;
        const int order = CompareFieldTexts(type, stored, value);
        if (order == 0) {
            // For cells 3, 05, 5, 9 and the value 5, the middle is record 2, equal in order but
            // not in text. The walk back stops at record 2, and the scan forward finds record 3.
            // It can stop at high, since everything behind that already compared greater.
            int64_t first = middle;
            while (first > 1 && CompareFieldTexts(type, text(first - 1), value) == 0)
                --first;
            for (int64_t r = first; r <= high && CompareFieldTexts(type, text(r), value) == 0; ++r)
                if (text(r) == value)
                    return r;
            return 0;
        }
        if (order > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}

// Runs in both DBsortByField and DBsaveFile, so a flag written through field 0 lasts only until
// the next sort or save.
void TSimpleDBase::MarkAllValid() {
    const std::size_t length = RecordLength();
    // With a length of 0 the loop below would never advance.
    if (length == 0)
        return;
    for (std::size_t at = 0; at < RecordData.size(); at += length)
        RecordData[at] = ValidFlag;
}

// Returns false with the records untouched when there is nothing to sort or the user cancels.
// Agreement is remembered in SortConfirmed until ClearTable.
bool TSimpleDBase::DBsortByField(uint32_t field, bool confirm) {
    const uint32_t records = RecordCount();
    if (field < 1 || field > NumFields || records == 0 || RecordData.empty())
        return false;
    if (confirm) {
        const auto answer = platform::Dialogs().MessageDlg(
            "", SortWarningText, platform::TMsgDlgType::mtWarning, platform::mbOK | platform::mbCancel);
        if (answer != platform::TModalResult::mrOK)
            return false;
        SortConfirmed = true;
    }
    // All keys are read before anything changes, so an exception from DBreadData leaves flags and
    // order intact. It also converts each cell once instead of at every comparison.
    std::vector<std::string> keys(records);
    for (uint32_t r = 0; r < records; ++r)
        keys[r] = DBreadData(field, r + 1);
    MarkAllValid();

    // Selection sort: a later record replaces the best only when it is strictly smaller, so records with
    // equal keys keep their order.
    const char type = FieldType(field);
    std::vector<uint32_t> order;
    order.reserve(records);
    std::vector<bool> placed(records, false);
    // Each round picks the smallest key not yet placed. Keys B, A, B give the order 1, 0, 2, where
    // each entry is the old index of the record for that place. The cost grows with the square of
    // the record count.
    for (uint32_t round = 0; round < records; ++round) {
        uint32_t best = 0;
        while (placed[best])
            ++best;
        for (uint32_t candidate = best + 1; candidate < records; ++candidate)
            if (!placed[candidate] && CompareFieldTexts(type, keys[best], keys[candidate]) > 0)
                best = candidate;
        placed[best] = true;
        order.push_back(best);
    }

    std::vector<uint32_t> unchanged(records);
    std::iota(unchanged.begin(), unchanged.end(), 0u);
    // Records already in order are not copied, and the sort alone then does not mark the table as
    // modified.
    if (order != unchanged) {
        const std::size_t length = RecordLength();
        std::vector<uint8_t> rebuilt(RecordData.size());
        for (uint32_t i = 0; i < records; ++i)
            std::copy_n(RecordData.begin() + static_cast<std::ptrdiff_t>(order[i] * length), length,
                        rebuilt.begin() + static_cast<std::ptrdiff_t>(i * length));
        RecordData = std::move(rebuilt);
        Modified = true;
    }
    SortField = static_cast<int>(field);
    return true;
}

// An emptied table has 0 in the first header byte, while created and loaded ones have 3. Saving
// under another name does not change TableFileName.
int TSimpleDBase::DBsaveFile(const std::string& fileName, bool overwrite) {
    if (Header[0] == 0)
        return NoTableDefined;
    if (!overwrite && IsExistingFile(fileName))
        return FileExists;
    MarkAllValid();
    const int result = WriteTable(fileName);
    // A failed save leaves the old file in place, so the changes are still unsaved.
    if (result == 0)
        Modified = false;
    return result;
}

// Writes in the order ReadTable expects: header, descriptors, terminator, records, end mark. Any
// failed step returns before Commit.
int TSimpleDBase::WriteTable(const std::string& fileName) {
    platform::TSafeFileWriter writer(fileName, calls_.Write);
    if (int result = writer.Open(); result != 0)
        return result;
    std::vector<uint8_t> descriptors;
    for (const TFieldDescriptor& descriptor : Fields)
        descriptors.insert(descriptors.end(), descriptor.begin(), descriptor.end());
    const uint8_t terminator = Terminator;
    const uint8_t endMark = EndMark;
    if (int result = writer.Write(Header.data(), Header.size(), -33063); result != 0)
        return result;
    if (int result = writer.Write(descriptors.data(), descriptors.size(), -33064); result != 0)
        return result;
    if (int result = writer.Write(&terminator, 1, -33065); result != 0)
        return result;
    if (!RecordData.empty())
        if (int result = writer.Write(RecordData.data(), RecordData.size(), -33066); result != 0)
            return result;
    if (int result = writer.Write(&endMark, 1, -33067); result != 0)
        return result;
    return writer.Commit();
}

// Saves pending changes under TableFileName, overwriting without a question. The table is emptied
// whatever the save returned, so a caller who wants to retry must call DBsaveFile first and close
// afterwards.
int TSimpleDBase::DBcloseFile() {
    const int result = Modified ? DBsaveFile(TableFileName, true) : 0;
    ClearTable();
    return result;
}

} // namespace songtable
