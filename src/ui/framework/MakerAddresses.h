#pragma once

/** The maker's addresses that the editor opens, fixed when the plug-in is built. They lie under
    a reserved domain until the product has real ones; an empty address opens nothing. */
namespace makeraddresses
{
/** The product's page, for the update offer and the toolbar's product page button. */
constexpr const char* productPage = "https://quorvane.invalid/zem-orvane";
} // namespace makeraddresses
