// How Python's email package reads a message: runs data/read_message.py with
// Debian's own python3 and gives its fields. Throws std::runtime_error when
// Python cannot be run. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mailtest {

class CPythonReading {
public:
    // Reads the message in the file.
    static CPythonReading OfFile(const std::string& path);
    // Reads the message in the bytes (written to a file of the folder).
    static CPythonReading OfBytes(const std::string& bytes, const std::string& folder);

    // The value of a field ("header:subject", "body:plain", "att0:filename");
    // empty when Python gave none.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const;
    // Every value of a field that repeats ("att0:field").
    std::vector<std::string> GetAll(const std::string& key) const;
    int GetAttachmentCount() const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

// The folder of the committed fixtures.
std::string GetDataFolder();

}  // namespace mailtest
