/*
 * Turns a file's owner, mode, link count and extended attributes into text, so that a test can
 * compare them before and after an operation, and gives a file attributes worth keeping.
 */
#include "tests/support/fileentry.h"

#include "tests/support/testprocess.h"

#include <algorithm>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

std::string DescribeEntry(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    std::ostringstream text;
    // Only permission and special bits are shown, in octal: 0100644 gives 644.
    text << st.st_uid << ':' << st.st_gid << ' ' << std::oct << (st.st_mode & 07777) << std::dec << ' '
         << st.st_nlink << '\n';
    std::string dump;
    // "-m -" takes in every attribute name, not just the user ones.
    if (RunProcess({"/usr/bin/getfattr", "--absolute-names", "-d", "-m", "-", "-e", "hex", path}, &dump) != 0)
        return text.str() + "<getfattr failed>\n";
    // Without the "# file:" line, which names the path.
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        text << line << '\n';
    return text.str();
}

bool GiveTestAttributes(const std::string& path)
{
    // The ACL is itself stored as an extended attribute, so DescribeEntry shows both.
    return RunProcess({"/usr/bin/setfattr", "-n", "user.quillbox-test", "-v", "kept", path}) == 0 &&
           RunProcess({"/usr/bin/setfacl", "-m", "u:nobody:rw", path}) == 0;
}

}  // namespace testsupport
