// What a file's entry carries besides its bytes, for tests that compare it
// before and after the program replaced or rewrote the file: owner, group,
// permission bits, the number of names, and every extended attribute (ACLs
// among them) as Debian's getfattr dumps them. Attributes are given with
// Debian's setfattr and setfacl. Main thread only.
#pragma once

#include <string>

namespace testsupport {

// "owner:group mode links" and the attribute dump (attribute names sorted,
// values in hex); the path itself does not appear. Empty when the file
// cannot be read.
std::string DescribeEntry(const std::string& path);

// Gives the file a user attribute and an access ACL entry for the user
// "nobody"; false when the file system keeps neither (the test skips).
bool GiveTestAttributes(const std::string& path);

}  // namespace testsupport
