#pragma once
#include "fees/Catalog.h"

#include <QString>
#include <vector>

namespace help {

// The button groups of the window, in the order the help shows them. Every
// reader of the engine's group list goes through here, so the pages, the
// pictures and the index can never disagree about which groups exist.
const std::vector<fees::ButtonGroup>& groups(fees::Window window);

// The page that explains a group: "group-<id>.html".
QString groupPage(const fees::ButtonGroup& group);

} // namespace help
