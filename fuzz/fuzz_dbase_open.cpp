// Feeds arbitrary bytes to TSimpleDBase::DBopenFile and touches every cell of what opened.
#include "MemoryFile.h"
#include "songtable/DbaseSimpleAccess.h"

#include <cstdint>
#include <string>

namespace {

fuzzing::TMemoryFile& Input() {
    static fuzzing::TMemoryFile file("dbase-input");
    return file;
}

template <typename Call> void Tolerate(Call&& call) {
    try {
        call();
    } catch (const songtable::EDBreadError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input().Store(data, size);
    songtable::TSimpleDBase table;
    if (table.DBopenFile(Input().Path()) != 0)
        return 0;

    // Without record bytes every read fails alike, however many records the header claims.
    const uint32_t records =
        table.RecordData.empty() ? std::min<uint32_t>(table.RecordCount(), 1) : table.RecordCount();
    for (uint32_t record = 0; record <= records + 1; ++record)
        for (uint32_t field = 0; field <= table.NumFields + 1u; ++field) {
            Tolerate([&] { (void)table.DBreadInteger(field, record); });
            Tolerate([&] {
                const std::string text = table.DBreadData(field, record);
                if (record == 1)
                    table.DBwriteData(text, field, record);
            });
        }
    Tolerate([&] { (void)table.DBfindRecord(table.DBreadData(1, 1), 1); });
    // The sort is quadratic by design; a few hundred records show every path.
    if (records <= 256) {
        Tolerate([&] { table.DBsortByField(1, false); });
        Tolerate([&] { (void)table.DBfindRecord(table.DBreadData(1, records), 1); });
    }
    if (table.PrepareTempRecordBuffer() == 0) {
        Tolerate([&] { table.DBwriteTempField(table.DBreadData(1, 1), 0); });
        Tolerate([&] { table.DBappendRecord(0, true); });
    }
    return 0;
}
