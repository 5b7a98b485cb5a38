/*
 * Checks that a property list's shape is judged from its raw bytes, before libplist builds any
 * nodes from it. Helpers make small binary and XML lists, and a table pairs each with its limits
 * and the complaint expected, if any. Every case goes through both checkPlistShape and
 * VTPlist::fromMemory with the same limits, so the checker and the loader must agree. The last
 * test measures a child process, to show that refusing a list which would expand enormously takes
 * little memory.
 */
#include "updatehelpers/common/VTPlist.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "platform/plist/testsupport/HostilePlists.h"

#include <gtest/gtest.h>

namespace {

// Depth and node count are always given, as the cases turn on them; input size and expanded bytes
// default to 1 MiB, so they stay out of the way unless a case sets them.
PlistLimits limits(uint32_t depth, uint64_t nodes, uint64_t expanded = 1u << 20, bool binaryOnly = false) {
    PlistLimits l;
    l.maxBytes = 1u << 20;
    l.maxDepth = depth;
    l.maxNodes = nodes;
    l.maxExpandedBytes = expanded;
    l.binaryOnly = binaryOnly;
    return l;
}

// What the library's own writer makes: equal strings and numbers are written once and referred to from every place
// they appear, so shared leaves must pass while shared containers must not.
std::string writtenByTheLibrary() {
    VTPlistPtr root(plist_new_dict());
    for (const char* name : {"first", "second", "third"}) {
        plist_t entry = plist_new_dict();
        VTPlist::setString(entry, "flag", "ca");
        VTPlist::setInteger(entry, "version", 1);
        plist_t list = plist_new_array();
        plist_array_append_item(list, plist_new_string("ca"));
        // The container takes ownership of the node put into it, so only the root is held by a
        // VTPlistPtr and freeing it frees the whole tree.
        plist_dict_set_item(entry, "flags", list);
        plist_dict_set_item(root.get(), name, entry);
    }
    return VTPlist::toBinary(root.get());
}

// The prologue goes before the usual DOCTYPE, which lets a case add a declaration of its own; the
// body is the single value inside the plist element.
std::string xmlPlist(const std::string& body, const std::string& prologue = std::string()) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prologue
           + "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">"
           + body + "</plist>\n";
}

// The innermost value counts as a level too: nested(31) is 31 arrays and a leaf, 32 levels, and
// just fits a limit of 32, while nested(40) makes 41 and is refused.
std::string nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return open + "<true/>" + close;
}

TEST(VTPlistShape, ListsAreCheckedBeforeTheLibraryBuildsThem) {
    const std::string damagedTable = [] {
        std::string bytes = deepPlist(3);
        // The trailer ends with the table's offset as a big-endian number, so the last byte is its
        // lowest.
        bytes[bytes.size() - 1] = char(0xf0);  // the offset table's offset points into the trailer
        return bytes;
    }();
    // An array of one element that refers to object 7, in a list whose only object is number 0.
    const std::string referenceOutside = binaryPlist({std::string("\xa1\x07", 2)});
    // A data object that announces 0x7fff (32767) bytes, with none of them following it.
    const std::string dataPastTheEnd = binaryPlist({std::string("\x4f\x11\x7f\xff", 4)});
    struct Case {
        const char* name;
        std::string bytes;
        // Limits are chosen per case so that the intended one is crossed: 300 references to 1000
        // shared bytes count as 300000, over the 100000 allowed, though the bytes are stored once.
        PlistLimits limits;
        const char* problem;  // none: accepted
    } cases[] = {
        {"written by the library", writtenByTheLibrary(), limits(4, 64), nullptr},
        {"doubling references", doublingPlist(30), PlistLimits::general(), "do not form a tree"},
        {"a container holding itself", cyclicPlist(), PlistLimits::general(), "do not form a tree"},
        {"deep chain within the depth", deepPlist(32), PlistLimits::general(), nullptr},
        {"deep chain beyond the depth", deepPlist(33), PlistLimits::general(), "deeper than 32 levels"},
        {"shared data counted per reference", sharedDataPlist(300, 1000), limits(2, 1000, 100000),
         "more than 100000 bytes of text and data"},
        {"shared leaves counted as nodes", sharedDataPlist(300, 1), limits(2, 100), "more than 100 nodes"},
        {"damaged offset table", damagedTable, PlistLimits::general(), "damaged"},
        {"reference outside", referenceOutside, PlistLimits::general(), "a reference outside"},
        {"data past the end", dataPastTheEnd, PlistLimits::general(), "may not hold"},
        {"plain XML", xmlPlist("<dict><key>a</key><string>x &amp; &#233;</string></dict>"), limits(2, 8), nullptr},
        {"XML when only binary is taken", xmlPlist("<true/>"), limits(2, 8, 1024, true), "not a binary"},
        {"XML nesting within the depth", xmlPlist(nested(31)), PlistLimits::general(), nullptr},
        {"XML nesting beyond the depth", xmlPlist(nested(40)), PlistLimits::general(), "deeper than 32 levels"},
        {"XML entity declared", xmlPlist("<string>&a;</string>", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>\n"),
         PlistLimits::general(), "a document type of its own"},
        {"XML entity used", xmlPlist("<string>&lol;</string>"), PlistLimits::general(), "an entity of its own"},
        {"XML with too many nodes", xmlPlist("<array>" + [] {
             std::string items;
             // 200 leaves against a limit of 100 nodes, while the nesting stays within its limit
             // of 3.
             for (int i = 0; i < 200; ++i)
                 items += "<true/>";
             return items;
         }() + "</array>"), limits(3, 100), "more than 100 nodes"},
    };
    for (const Case& c : cases) {
        const auto problem = checkPlistShape(c.bytes, c.limits);
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.name << ": " << *problem;
            EXPECT_TRUE(VTPlist::fromMemory(c.bytes, c.limits)) << c.name;
        } else {
            // Stops the test here when nothing was reported, since the next check dereferences the
            // result.
            ASSERT_TRUE(problem) << c.name;
            // Only part of the message is compared, so its wording around that part may change.
            EXPECT_NE(problem->find(c.problem), std::string::npos) << c.name << ": " << *problem;
            EXPECT_FALSE(VTPlist::fromMemory(c.bytes, c.limits)) << c.name;
        }
    }
}

// The library would build 2^22 nodes (half a gigabyte) from these 150 bytes; refused, they cost nothing.
TEST(VTPlistShape, ExpandingListCostsNoMemory) {
    const std::string bomb = doublingPlist(22);
    EXPECT_LT(bomb.size(), 256u);
    // Run in a child so that the memory growth measured belongs to this one load; the answer is
    // true when the list was refused.
    const ChildWork work = runInChild([&] { return VTPlist::fromMemory(bomb) == nullptr; });
    ASSERT_TRUE(work.completed);
    EXPECT_TRUE(work.answer);
    // 8 MiB leaves room for ordinary allocation noise yet is far below what building the nodes
    // would take.
    EXPECT_LT(work.residentGrowthBytes, uint64_t(8) << 20);
}

} // namespace
