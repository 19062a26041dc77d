#pragma once

/** The maker's addresses that the editor and its preferences page open, fixed when the plug-in
    is built. They lie under a reserved domain until the product has real ones; an empty
    address opens nothing. */
namespace makeraddresses
{
/** The product's page, for the update offer, the toolbar's product page button, the website
    and download buttons. */
constexpr const char* productPage = "https://quorvane.invalid/zem-orvane";
constexpr const char* userManual = "https://quorvane.invalid/zem-orvane/manual";
/** The product has no video tutorial. */
constexpr const char* videoTutorial = "";
constexpr const char* bugReport = "https://quorvane.invalid/bug-report";
constexpr const char* facebookPage = "https://facebook.quorvane.invalid/";
constexpr const char* twitterPage = "https://twitter.quorvane.invalid/";
/** The support mail box, as a "mailto:" address without a query. */
constexpr const char* supportMail = "mailto:support@quorvane.invalid";
} // namespace makeraddresses
