// Every journey through the running application, one test each (a journey that waits for a fault to be mended runs
// under its DISABLED_ name).

#include "app/tests/journeys/JourneyRunner.h"
#include "app/tests/journeys/Journeys.h"

#include <gtest/gtest.h>

namespace {

class JourneyTest : public ::testing::Test {
public:
    explicit JourneyTest(const Journey& journey)
        : m_journey(journey)
    {
    }
    void TestBody() override
    {
        const JourneyOutcome outcome = runJourney(m_journey);
        EXPECT_TRUE(outcome.passed) << outcome.log.toStdString();
    }

private:
    const Journey& m_journey;
};

// The journeys are a table: one test per row, named after it.
const bool registered = [] {
    for (const Journey& journey : journeys()) {
        const std::string name = (journey.disabledFor.isEmpty() ? "" : "DISABLED_") + journey.name.toStdString();
        ::testing::RegisterTest("Journey", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [&journey]() -> ::testing::Test* { return new JourneyTest(journey); });
    }
    return true;
}();

} // namespace
