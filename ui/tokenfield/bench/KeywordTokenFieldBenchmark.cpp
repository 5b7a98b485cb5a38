// The keyword token field over a library of 500 keywords, two photos shown with 20 keywords between them: typing
// one character (the key, the tokens laid out again, the completion list computed and shown, the repaint), the
// same for the first character of an edit (the known titles read from the library), and the completion list for a
// one-letter prefix that every title matches.
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"

#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

struct Fixture {
    QTemporaryDir dir;
    AssetList photos;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Keywords.photolibrary"));
        PHPhotoLibrary::create(path);
        PHPhotosPreferences::setCurrentLibrary(path);
        PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
        QStringList keywordIds;
        for (int i = 0; i < 500; ++i)
            keywordIds.append(builder.addKeyword(QStringLiteral("keyword %1").arg(i, 3, 10, QLatin1Char('0'))));
        QStringList photoIds;
        for (int p = 0; p < 2; ++p) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/bench%1.jpg").arg(p);
            const PHAssetPtr photo = builder.addAsset(record);
            builder.addKeywordsToAsset(photo->localIdentifier(), keywordIds.mid(p * 10, 15));
            photoIds.append(photo->localIdentifier());
        }
        builder.commit();
        photos = PhotoLibraryManager::fetchAssetsByLocalIdentifier(photoIds);
    }

    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
};

struct View {
    QVTokenField field;
    KeywordTokenFieldController controller{&field};
    QImage image{400, 200, QImage::Format_ARGB32_Premultiplied};

    View()
    {
        controller.setAssets(Fixture::instance().photos);
        field.resize(image.size());
        field.show();
        field.activateWindow();
        field.setFocus();
        QApplication::processEvents();
    }
    void send(QKeyEvent& event)
    {
        QApplication::sendEvent(&field, &event);
        QApplication::sendPostedEvents();
    }
    void paint() { field.render(&image); }
};

// One typed character, its completions and the repaint. Within an edit, or as the first character of a new edit
// (which also reads the known titles).
void typeCharacters(benchmark::State& state, bool newEdit, const char* figure)
{
    QKeyEvent keyK(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    View view;
    if (!newEdit)
        view.send(keyK); // the edit begins; the known titles are read
    benchsummary::Rounds rounds;
    bool typed = true;
    const QString expected = newEdit ? QStringLiteral("k") : QStringLiteral("kk");
    for (auto _ : state) {
        {
            auto timed = rounds.time();
            view.send(keyK);
            view.paint();
        }
        state.PauseTiming();
        typed = typed && view.field.completionSubstring() == expected;
        view.send(backspace);
        if (newEdit)
            view.field.endEditing(); // an empty edit applies nothing: the controller has no delegate
        state.ResumeTiming();
    }
    benchsummary::check(state, typed, "the typed character did not reach the field's edit");
    benchsummary::addTimeRow(figure, rounds.spread(), 4e-3);
}

void BM_KeywordFieldTypeCharacter(benchmark::State& state)
{
    typeCharacters(state, false, "Keyword token field, 500 keywords: one typed character");
}
BENCHMARK(BM_KeywordFieldTypeCharacter)->Unit(benchmark::kMillisecond);

void BM_KeywordFieldFirstCharacterOfEdit(benchmark::State& state)
{
    typeCharacters(state, true, "Keyword token field, 500 keywords: first character of an edit");
}
BENCHMARK(BM_KeywordFieldFirstCharacterOfEdit)->Unit(benchmark::kMillisecond);

void BM_KeywordCompletionsForPrefix(benchmark::State& state)
{
    View view;
    view.controller.completions(QStringLiteral("k")); // known titles read once per edit
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        benchmark::DoNotOptimize(view.controller.completions(QStringLiteral("K")));
    }
    benchsummary::check(state, view.controller.completions(QStringLiteral("K")).size() == 500,
                        "the prefix did not complete to all 500 titles");
    benchsummary::addTimeRow("Keyword completions for a prefix all 500 titles match", rounds.spread(), 2e-3);
}
BENCHMARK(BM_KeywordCompletionsForPrefix)->Unit(benchmark::kMicrosecond);

} // namespace
