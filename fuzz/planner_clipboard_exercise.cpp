/*
 * Reads the input as appointments, writes them, reads that block and writes it again. Both written
 * blocks must be the same bytes and hold as many appointments as the first read.
 */
#include "fuzz/planner_clipboard_exercise.h"

#include "platform/mfcfile/afxarchive.h"
#include "platform/plannerui/plannerstorage.h"

#include <string>
#include <vector>

namespace {

std::string Write(const std::vector<const CBCGPAppointment*>& apps)
{
    CMemFile file;
    plannerui::SerializeAppointments(file, apps);
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.Seek(0, CFile::begin);
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

}  // namespace

bool ExercisePlannerClipboard(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    plannerui::CReadAppointments read;
    try {
        read = plannerui::ReadAppointments(bytes, nullptr);
    } catch (const CArchiveException&) {
        // Refusing the input is a proper outcome; the same exception on the block written here is
        // a failure.
        return true;
    }
    // Borrowed pointers: read keeps the appointments and must outlive this list.
    std::vector<const CBCGPAppointment*> apps;
    for (const auto& p : read.apps)
        apps.push_back(p.get());
    const std::string again = Write(apps);
    try {
        plannerui::CReadAppointments second = plannerui::ReadAppointments(again, nullptr);
        std::vector<const CBCGPAppointment*> apps2;
        for (const auto& p : second.apps)
            apps2.push_back(p.get());
        // The input itself is not compared, since only blocks written here need to agree byte for
        // byte.
        return second.apps.size() == read.apps.size() && Write(apps2) == again;
    } catch (const CArchiveException&) {
        return false;
    }
}
