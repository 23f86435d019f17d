#include "fuzz/dbrecords_exercise.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "foundation/QBXException.h"
#include "fuzz/memory_stream.h"
#include "platform/com/com.h"

#include <vector>

namespace {

// One record kind: read from the bytes into a fresh object, written out.
// Empty when the bytes do not read.
struct Record {
    int kind;
    int version;

    bool Read(const std::vector<BYTE>& bytes, std::vector<BYTE>& written) const
    {
        // A data file of that version, read and saved at it: what a record
        // holds may be written by the file's saving version.
        CSaveLoad file(nullptr, nullptr, false, true);
        file.SetStreamVersion(version);
        file.SetSavingVersion(version);
        CQBXStreamHelper in(&file, StreamOf(bytes.data(), bytes.size()));
        in.SetStreamVersion(version);
        CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
        out.SetStreamVersion(version);
        try {
            switch (kind) {
            case 0: {
                CValueType t;
                t.Load(in);
                t.Save(out);
                break;
            }
            case 1: {
                CDBValue v;
                v.Load(nullptr, in);
                v.Save(nullptr, out);
                break;
            }
            case 2: {
                CDBField f;
                f.SetNodeType(static_cast<NODETYPE>(19));
                f.LoadContent(in);
                f.SaveContent(out);
                break;
            }
            case 3: {
                CDBField f;
                f.LoadCommonExtraData(in);
                f.SaveCommonExtraData(out);
                break;
            }
            default: {
                // Without a data file the listed fields are not found: a
                // database writes back its settings and no field.
                CDataBaseNode d;
                d.LoadCommonExtraData(in);
                d.SaveCommonExtraData(out);
                break;
            }
            }
        } catch (const CQBXException&) {
            return false;
        }
        written = BytesOf(out.GetStream());
        return true;
    }
};

}  // namespace

bool ExerciseDBRecords(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    static constexpr int kVersions[] = {1100, 1101, 1102, 1104};
    const Record record {(data[0] & 0x10) ? 4 : data[0] & 3, kVersions[(data[0] >> 2) & 3]};
    std::vector<BYTE> first;
    if (!record.Read(std::vector<BYTE>(data + 1, data + size), first))
        return true;
    std::vector<BYTE> second, third;
    if (!record.Read(first, second) || !record.Read(second, third))
        return false;
    return second == third;
}
