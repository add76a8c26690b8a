#include "help/Groups.h"

#include <map>

namespace help {

const std::vector<fees::ButtonGroup>& groups(fees::Window window)
{
    // Built once per process: the catalog is assembled from the engine's tables on each call.
    static std::map<fees::Window, std::vector<fees::ButtonGroup>> cache;
    auto it = cache.find(window);
    if (it == cache.end())
        it = cache.emplace(window, fees::buttonGroups(window)).first;
    return it->second;
}

QString groupPage(const fees::ButtonGroup& group)
{
    return QStringLiteral("group-%1.html").arg(QLatin1String(group.id));
}

} // namespace help
