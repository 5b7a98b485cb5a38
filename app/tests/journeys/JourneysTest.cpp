// Every journey through the running application, one test each (a journey that waits for a fault to be mended runs
// under its DISABLED_ name).

#include "app/tests/journeys/JourneyRunner.h"
#include "app/tests/journeys/Journeys.h"

#include <QStringList>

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
        EXPECT_TRUE(outcome.passed) << m_journey.name.toStdString() << ": " << outcome.failure.toStdString()
                                    << "\n\n" << outcome.log.toStdString();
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

// Every journey runs as a ctest test of its own (the journeys' CMakeLists.txt lists them), and every test listed
// there is a journey of the table: a name left behind would run no journey at all.
TEST(JourneyTable, EachJourneyIsATestOfItsOwn)
{
    const QStringList listed = QStringLiteral(MORVANE_JOURNEY_TESTS).split(QLatin1Char(','));
    for (const Journey& journey : journeys())
        EXPECT_TRUE(listed.contains(journey.name)) << journey.name.toStdString() << " is not in the journeys' list";
    for (const QString& name : listed)
        EXPECT_TRUE(journeyNamed(name)) << name.toStdString() << " is in the journeys' list but not in the table";
}
