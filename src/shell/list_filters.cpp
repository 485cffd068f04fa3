#include "player/tolvik.h"

#include "utility/com_error.h"
#include "utility/scoped_lock.h"

std::vector<IBaseFilterPtr> tolvik::list_filters()
{
    // A load holds the graph, and may replace it: it has no filters to show yet.
    utility::scoped_try_lock hold(player_lock);
    if (!hold.locked) return {};
    IEnumFiltersPtr enumerator;
    // Calling through an empty graph pointer raises E_POINTER.
    utility::com_check(graph->EnumFilters(&enumerator));
    std::vector<IBaseFilterPtr> filters;
    IBaseFilter* filter = nullptr;
    while (enumerator->Next(1, &filter, nullptr) == S_OK) filters.push_back(IBaseFilterPtr(filter, false));
    return filters;
}
