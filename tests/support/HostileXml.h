#pragma once

#include <string>
#include <vector>

namespace testsupport
{
/** Texts that a damaged disk or session may hold and that hang or crash a recursive XML
    reader: each must be refused (or read) in bounded time, without touching memory outside
    the text. Usable as a configuration file and, in a binary block, as a session state. */
struct HostileXml
{
    const char* what;
    std::string text;
};

inline std::string repeated (const std::string& piece, int count)
{
    std::string text;
    text.reserve (piece.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

inline std::vector<HostileXml> hostileXmlTexts()
{
    const auto opens = repeated ("<a>", 30000);
    const auto closes = repeated ("</a>", 30000);

    return {
        { "processing instruction between texts", "<Quorvane><a>y<?x?>z</a></Quorvane>" },
        { "processing instruction between texts of the state root", "<ZEMOrvane>y<?x?>z</ZEMOrvane>" },
        { "close tags hidden in a comment", "<Quorvane><!--" + closes + "-->" + opens + "</Quorvane>" },
        { "close tags hidden in CDATA", "<Quorvane><![CDATA[" + closes + "]]>" + opens + "</Quorvane>" },
        { "close tags hidden in a processing instruction", "<Quorvane><?x " + closes + "?>" + opens + "</Quorvane>" },
        { "unbalanced quote in a tag", "<Quorvane><rendering a\"" + repeated ("<a>", 100000) },
        { "deep nesting", "<ZEMOrvane><param>" + repeated ("<a>", 200000) },
        { "UTF-8 sequence cut by the end", "<ZEMOrvane>x\xc3" },
        { "UTF-8 sequence cut in an attribute", "<ZEMOrvane><values a=\"\xc3" },
        { "self-referring entity", "<!DOCTYPE Quorvane [<!ENTITY a \"x&a;\">]><Quorvane><values a=\"&a;\"/></Quorvane>" },
        { "exponential entities",
          "<!DOCTYPE Quorvane [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
          "<Quorvane><values a=\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"/></Quorvane>" },
        { "external entity", "<!DOCTYPE Quorvane [<!ENTITY e SYSTEM \"/etc/passwd\">]><Quorvane>&e;</Quorvane>" },
    };
}
} // namespace testsupport
