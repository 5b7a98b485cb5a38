/*
 * Measures how long it takes to evaluate a five-token format for a batch of generated photos. Each
 * benchmark builds its format and hands it to titles(), which makes the photos before the timed
 * loop and then evaluates the whole batch once per iteration. The variants change either the
 * source of the photos or two of the tokens, so their times can be compared with the first.
 */
#include "bench/support/BenchMain.h"
#include "naming/AssetContext.h"
#include "naming/AssetTokenFactory.h"
#include "naming/PHAssetTokenAsset.h"
#include "naming/TokenAssetRecord.h"

#include <benchmark/benchmark.h>

namespace {

// The same count gives the same photos on each run. Photo 4, for example, is titled "Photo 4", has
// the file name IMG_0004.JPG and is dated 4 * 5400 s = 6 hours after the start, at 14:00 UTC.
std::vector<TokenAssetPtr> photos(int count, bool libraryPhotos)
{
    std::vector<TokenAssetPtr> result;
    result.reserve(size_t(count));
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        TokenAssetRecord::Values values;
        // Photos 0, 3, 6 and so on get no title. The others repeat titles: photos 1 and 101 are
        // both "Photo 1".
        if (i % 3)
            values.title = QStringLiteral("Photo %1").arg(i % 50);
        values.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        // A step of 90 minutes puts 16 photos in a full day, so many share a date, while a batch
        // of 10000 still runs on into 2021.
        values.creationDate = start.addSecs(qint64(i) * 5400);
        values.pixelWidth = 4032;
        values.pixelHeight = 3024;
        if (!libraryPhotos) {
            result.push_back(std::make_shared<TokenAssetRecord>(std::move(values)));
            // The values have been moved from, so the code below must not read them.
            continue;
        }
        PHAssetRecord record;
        record.title = values.title;
        record.originalFilename = values.originalFilename;
        record.creationDate = values.creationDate;
        record.pixelWidth = int(values.pixelWidth);
        record.pixelHeight = int(values.pixelHeight);
        result.push_back(PHAssetTokenAsset::make(PHAsset::make(std::move(record))));
    }
    return result;
}

void titles(benchmark::State& state, const NameFormat& format, bool libraryPhotos = false)
{
    const auto batch = photos(int(state.range(0)), libraryPhotos);
    for (auto _ : state) {
        // Running counters keep their state in this context. A new one per iteration starts each
        // pass from the same state; a shared one would carry counts over.
        auto running = std::make_shared<RunningContext>();
        QStringList result;
        result.reserve(qsizetype(batch.size()));
        for (size_t i = 0; i < batch.size(); ++i) {
            const AssetContext context(batch[i], std::nullopt, qint64(i), qint64(batch.size()), 1, std::nullopt,
                                       running);
            result.append(AssetTokenFactory::evaluateTokens(context, format));
        }
        // Nothing else reads the result, so this keeps the optimiser from removing the work.
        benchmark::DoNotOptimize(result);
    }
    // Counts photos rather than passes: 3 iterations over 10000 photos are 30000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Year, month, day, title and counter: a typical five-token title.
NameFormat fiveTokenFormat()
{
    return {AssetTokenFactory::makeToken(QStringLiteral("creationYear")), QStringLiteral("-"),
            AssetTokenFactory::makeToken(QStringLiteral("creationMonth")), QStringLiteral("-"),
            AssetTokenFactory::makeToken(QStringLiteral("creationDay"), QStringLiteral("dd")), QStringLiteral(" "),
            AssetTokenFactory::makeToken(QStringLiteral("titleOrFilename")), QStringLiteral(" "),
            AssetTokenFactory::makeToken(QStringLiteral("counter"))};
}

void FiveTokenTitles(benchmark::State& state)
{
    titles(state, fiveTokenFormat());
}

// The same read from library photo objects through their adapter.
void FiveTokenTitlesFromLibraryPhotos(benchmark::State& state)
{
    titles(state, fiveTokenFormat(), true);
}

// The same with both running counters in place of the day and the counter.
void FiveTokenTitlesWithRunningCounters(benchmark::State& state)
{
    const NameFormat format{AssetTokenFactory::makeToken(QStringLiteral("creationYear")), QStringLiteral("-"),
                            AssetTokenFactory::makeToken(QStringLiteral("creationMonth")), QStringLiteral("-"),
                            AssetTokenFactory::makeToken(QStringLiteral("creationDateCounter")), QStringLiteral(" "),
                            AssetTokenFactory::makeToken(QStringLiteral("titleOrFilename")), QStringLiteral(" "),
                            AssetTokenFactory::makeToken(QStringLiteral("uniqueCounter"))};
    titles(state, format);
}

}  // namespace

BENCHMARK(FiveTokenTitles)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FiveTokenTitlesFromLibraryPhotos)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FiveTokenTitlesWithRunningCounters)->Arg(10000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return benchsummary::runBenchmarks(argc, argv);
}
