/*
 * Checks which texts parse as a version, and that the current version changes only through the
 * testing override. That override is static state shared by the whole process, so the second test
 * clears it before and after use.
 */
#include "platform/services/OperatingSystemVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(OperatingSystemVersion, ParsesOneToThreeNumbers)
{
    struct Case {
        const char* text;
        bool valid;
        int major, minor, patch;
    } cases[] = {
        {"15.0.0", true, 15, 0, 0}, {"28", true, 28, 0, 0}, {"27.4", true, 27, 4, 0}, {" 28.1.2 ", true, 28, 1, 2},
        {"", false, 0, 0, 0},       {"abc", false, 0, 0, 0}, {"1.2.3.4", false, 0, 0, 0}, {"-1", false, 0, 0, 0},
        {"28.x", false, 0, 0, 0},
    };
    // Numbers left out count as zero, so "27.4" gives 27, 4, 0, and blanks around the text are
    // accepted.
    for (const Case& c : cases) {
        const std::optional<OperatingSystemVersion> version = OperatingSystemVersion::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(version.has_value(), c.valid) << c.text;
        // A rejected text has no version to read; the zeros in its row are only fillers.
        if (!version)
            continue;
        EXPECT_EQ(version->majorVersion, c.major) << c.text;
        EXPECT_EQ(version->minorVersion, c.minor) << c.text;
        EXPECT_EQ(version->patchVersion, c.patch) << c.text;
    }
}

TEST(OperatingSystemVersion, OnlyATestChangesTheBuiltInVersion)
{
    OperatingSystemVersion::setCurrentForTesting(std::nullopt);
    EXPECT_EQ(OperatingSystemVersion::current().toString(), QStringLiteral("15.0.0"));
    // The environment a user starts the program with changes nothing.
    qputenv("MORVANE_SYSTEM_VERSION", "28.0");
    EXPECT_EQ(OperatingSystemVersion::current().toString(), QStringLiteral("15.0.0"));
    qunsetenv("MORVANE_SYSTEM_VERSION");
    OperatingSystemVersion::setCurrentForTesting(OperatingSystemVersion::parse(QStringLiteral("28.0")));
    EXPECT_EQ(OperatingSystemVersion::current().majorVersion, 28);
    // Left at 28.0, the override would carry over into later tests of this process.
    OperatingSystemVersion::setCurrentForTesting(std::nullopt);
    EXPECT_EQ(OperatingSystemVersion::current().toString(), QStringLiteral("15.0.0"));
}

} // namespace
