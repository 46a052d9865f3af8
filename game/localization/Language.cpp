/*
 * Turns the XML text of one language table into a Language, or throws a LanguageTableError that
 * points at the offending line. ParseLanguageTable checks the syntax first, then the root and its
 * two attributes, then walks the entries, using ParseId for the number and TextContent for each
 * text. LineAt converts the parser's byte offsets into line numbers. The first fault ends the
 * parse, so a partly read table is never returned.
 */
#include "game/localization/Language.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>

namespace {

int LineAt(std::string_view text, ptrdiff_t offset) {
    if (offset < 0) return 0;
    const size_t end = std::min(static_cast<size_t>(offset), text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
}

// Decimal, optional sign, surrounding blanks allowed; the whole 32-bit range and nothing more.
bool ParseId(std::string_view text, int32_t& out) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars takes a minus but no plus, so the plus is removed here. A digit must follow it,
    // otherwise "+-5" would pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    }
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: "2147483648" fails with a range error, while "12x" converts to 12
    // without error but stops before the end.
    return error == std::errc() && end == text.data() + text.size();
}

// All text below `entry` in document order, without recursion: entries may nest deeply.
std::string TextContent(const pugi::xml_node& entry) {
    std::string value;
    // Goes down to the first child where there is one, otherwise climbs to the nearest ancestor
    // with a next sibling. For "two <b>x</b> three" it adds "two ", enters b for "x", climbs back
    // to b and moves on to " three". Reaching `entry` ends the walk before its own siblings are
    // touched; an entry without children gives an empty string.
    pugi::xml_node node = entry.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            value += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != entry && !node.next_sibling()) node = node.parent();
        if (!node || node == entry) break;
        node = node.next_sibling();
    }
    return value;
}

}  // namespace

LanguageTableError::LanguageTableError(const std::string& path, int line,
                                       const std::string& problem)
    : std::runtime_error(path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         problem),
      tablePath(path),
      tableLine(line) {}

Language ParseLanguageTable(std::string_view xml, const std::string& path) {
    pugi::xml_document document;
    // Keep blank runs between inline parts of a text ("two <b>x</b> three").
    const pugi::xml_parse_result parsed = document.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed)
        throw LanguageTableError(path, LineAt(xml, parsed.offset),
                                 std::string("not well-formed XML: ") + parsed.description());

    const pugi::xml_node root = document.document_element();
    if (!root) throw LanguageTableError(path, 0, "no root element");
    const auto lineOf = [&](const pugi::xml_node& node) {
        return LineAt(xml, node.offset_debug());
    };
    if (std::string_view(root.name()) != "Language")
        throw LanguageTableError(
            path, lineOf(root),
            "root element is <" + std::string(root.name()) + ">, expected <Language>");

    Language language;
    const pugi::xml_attribute id = root.attribute("ID");
    if (!id) throw LanguageTableError(path, lineOf(root), "<Language> has no \"ID\" attribute");
    if (!ParseId(id.value(), language.languageID))
        throw LanguageTableError(
            path, lineOf(root),
            "\"ID\" is \"" + std::string(id.value()) + "\", expected a 32-bit whole number");
    const pugi::xml_attribute label = root.attribute("LANG");
    if (!label)
        throw LanguageTableError(path, lineOf(root), "<Language> has no \"LANG\" attribute");
    language.languageString = label.value();

    for (const pugi::xml_node& entry : root.children()) {
        // Blank runs are kept by the parse options, so the line breaks between entries turn up
        // here as text nodes.
        if (entry.type() != pugi::node_element) continue;
        const pugi::xml_attribute key = entry.attribute("key");
        if (!key)
            throw LanguageTableError(
                path, lineOf(entry),
                "entry <" + std::string(entry.name()) + "> has no \"key\" attribute");
        language.textKeyValueList.push_back({key.value(), TextContent(entry)});
    }
    return language;
}
