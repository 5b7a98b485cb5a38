#include "geotagging/GPXParserPrivate.h"
#include "geotagging/GeotaggingStrings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What a name stands for, worked out from scratch: the local name after the last separator, classified by case
// mapping; the extension's namespace counts for its own elements only.
GPXElementNamer::Named reference(const std::string& name)
{
    const std::size_t separator = name.rfind(GPXNameSplitter::separator);
    const std::string uri = separator == std::string::npos ? std::string() : name.substr(0, separator);
    const std::string local = separator == std::string::npos ? name : name.substr(separator + 1);
    const GPXElement element = classifyGPXElementByCaseMapping(local);
    const bool extensionElement =
        element == GPXElement::Atemp || element == GPXElement::Wtemp || element == GPXElement::Depth;
    const bool extensionNamespace =
        uri == GeotaggingStrings::trackPointExtensionV1 || uri == GeotaggingStrings::trackPointExtensionV2;
    return {element, extensionElement && extensionNamespace};
}

std::vector<std::string> namePool()
{
    const std::string uris[] = {"", "http://www.topografix.com/GPX/1/1", GeotaggingStrings::trackPointExtensionV1,
                                GeotaggingStrings::trackPointExtensionV2,
                                std::string(GeotaggingStrings::trackPointExtensionV1) + "x", "http://example.com/a"};
    const char* locals[] = {"trkpt", "ele", "time", "atemp", "ATemp", "depth", "wtemp", "extensions", "hr", "x",
                            "TrackPointExtension", "name"};
    std::vector<std::string> pool;
    for (const std::string& uri : uris) {
        for (const char* local : locals)
            pool.push_back(uri.empty() ? std::string(local) : uri + GPXNameSplitter::separator + local);
    }
    return pool;
}

} // namespace

// The names come in runs that repeat (as a track log's do) and at random, from more names than are remembered:
// every one is named as it would be from scratch.
TEST(GPXElementNamer, NamesAsFromScratch)
{
    const std::vector<std::string> pool = namePool();
    std::mt19937 random(20261217);
    for (int round = 0; round < 3; ++round) {
        GPXElementNamer namer;
        std::vector<std::size_t> run(1 + random() % 12);
        for (std::size_t& index : run)
            index = random() % pool.size();
        for (int i = 0; i < 4000; ++i) {
            const std::size_t index = i % 5 == 4 ? random() % pool.size() : run[i % run.size()];
            const std::string& name = pool[index];
            const GPXElementNamer::Named named = namer.name(name.c_str());
            const GPXElementNamer::Named expected = reference(name);
            ASSERT_EQ(named.element, expected.element) << name;
            ASSERT_EQ(named.inExtensionNamespace, expected.inExtensionNamespace) << name;
        }
        namer.forget();
        ASSERT_EQ(namer.name(pool[3].c_str()).element, reference(pool[3]).element);
    }
}
