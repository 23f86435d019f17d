// The caption both faces show for an item: qbx's tree and show print it, the
// desktop's Selector reads its rows by it.
#pragma once

#include <string>

class CElement;

namespace qbxhost {

// The item's caption; where a kind shows another one in its row, that one:
// a database record the caption its database gives its row, an e-mail
// without a caption its subject.
std::string ShownCaption(const CElement& item);

}  // namespace qbxhost
