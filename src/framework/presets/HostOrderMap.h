#pragma once

#include <vector>

/** The order in which the host sees the parameters, when it differs from the index order.

    `hostOrder[position]` is the parameter index at a host position and `hostOrderInverse[index]`
    the host position of a parameter index; both are used only while `hostOrderValid` is set.
*/
struct HostOrderMap
{
    /** Fills the map from a list of parameter indices, one per host position; the list must
        name every index 0..count-1 (the caller's obligation). An index the list does not name
        keeps its previous position (0 at first). [message thread] Allocates. */
    void set (const std::vector<int>& order, int count)
    {
        const size_t size = count > 0 ? (size_t) count : 0;
        hostOrder.resize (size, 0);
        hostOrderInverse.resize (size, 0);

        for (size_t i = 0; i < size; ++i)
        {
            for (size_t position = 0; position < order.size(); ++position)
            {
                if (order[position] == (int) i)
                {
                    hostOrderInverse[i] = (int) position;
                    break;
                }
            }

            if (i < order.size())
                hostOrder[i] = order[i];
        }

        hostOrderValid = true;
    }

    bool hostOrderValid = false;
    std::vector<int> hostOrder, hostOrderInverse;
};
