/*
 * Reads libplist dictionary keys as full-length UTF-8 by having the library write each key node as
 * XML and then undoing the escaping. forEach() takes only values from the iterator, asks each
 * value for its key node and passes that to keyText(). A key that cannot be read ends the walk
 * before the visitor sees its entry, though earlier entries have been visited by then.
 */
#include "platform/plist/PlistDictionary.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace PlistDictionary {
namespace {

// Text from plist_to_xml() goes back through the library's own release function; unique_ptr skips
// the call for a null pointer.
struct XmlFree {
    void operator()(char* text) const { plist_to_xml_free(text); }
};

// Writes one to four bytes depending on the size of the code. For U+00E9 the top bits give 0xC0 |
// 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9. The caller must keep the code at or below
// 0x10FFFF.
void appendUtf8(char32_t code, std::string* out)
{
    if (code < 0x80) {
        *out += char(code);
    } else if (code < 0x800) {
        *out += char(0xC0 | (code >> 6));
        *out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += char(0xE0 | (code >> 12));
        *out += char(0x80 | ((code >> 6) & 0x3F));
        *out += char(0x80 | (code & 0x3F));
    } else {
        *out += char(0xF0 | (code >> 18));
        *out += char(0x80 | ((code >> 12) & 0x3F));
        *out += char(0x80 | ((code >> 6) & 0x3F));
        *out += char(0x80 | (code & 0x3F));
    }
}

// The entity or character reference `name` (between '&' and ';') as UTF-8; false for anything else.
bool appendEntity(std::string_view name, std::string* out)
{
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : kNamed) {
        if (name == entity) {
            *out += character;
            return true;
        }
    }
    // The lower bound makes name[1] readable. The upper one leaves at most nine decimal or eight
    // hex digits, which fit even a 32-bit unsigned long.
    if (name.size() < 2 || name.size() > 10 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x';
    // strtoul() needs a terminated string, which a view into the XML is not.
    const std::string digits(name.substr(hex ? 2 : 1));
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // Refuses "#x" with no digits, and trailing text as in "#12z", where parsing stops early.
    if (digits.empty() || *end != '\0' || code > 0x10FFFF)
        return false;
    appendUtf8(char32_t(code), out);
    return true;
}

} // namespace

std::optional<std::string> keyText(plist_t keyNode)
{
    if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY)
        return std::nullopt;
    // The XML writer is the one reader of a key node that honours its length; it escapes markup characters only.
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_xml(keyNode, &buffer, &length);
    const std::unique_ptr<char, XmlFree> owner(buffer);
    // A null buffer becomes an empty view, so the tag search fails and the result is nullopt.
    const std::string_view xml(buffer ? buffer : "", buffer ? length : 0);
    constexpr std::string_view open = "<key>";
    constexpr std::string_view close = "</key>";
    const size_t begin = xml.find(open);
    const size_t end = xml.rfind(close);
    // The last test keeps the length computed below from wrapping around when the closing tag
    // comes too early.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + open.size())
        return std::nullopt;
    const std::string_view escaped = xml.substr(begin + open.size(), end - begin - open.size());
    std::string key;
    key.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '&') {
            key += escaped[i];
            continue;
        }
        const size_t semicolon = escaped.find(';', i);
        if (semicolon == std::string_view::npos || !appendEntity(escaped.substr(i + 1, semicolon - i - 1), &key))
            return std::nullopt;
        // Continues after the reference. In "a&amp;b" the ampersand is at 1 and the semicolon at
        // 5, so "amp" is decoded and the loop moves on to 6.
        i = semicolon;
    }
    // Catches U+0000 whether it came as a raw byte or as a numeric reference such as "&#0;".
    if (key.find('\0') != std::string::npos)
        return std::nullopt;
    return key;
}

Walk forEach(plist_t dictionary, const std::function<bool(std::string key, plist_t value)>& visit)
{
    if (!dictionary || plist_get_node_type(dictionary) != PLIST_DICT)
        return Walk::Completed;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(dictionary, &iterator);
    // The iterator is a plain heap block that the caller must free; the owner does so on every
    // return below.
    const std::unique_ptr<void, decltype(&std::free)> owner(iterator, &std::free);
    for (;;) {
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, iterator, nullptr, &value);   // never the key: see the header
        if (!value)
            return Walk::Completed;
        // The key node is reached through the value, so this must come after the null check that
        // marks the end of the dictionary.
        std::optional<std::string> key = keyText(plist_dict_item_get_key(value));
        if (!key)
            return Walk::BadKey;
        if (!visit(std::move(*key), value))
            return Walk::Stopped;
    }
}

} // namespace PlistDictionary
