// A token field holding 2,000 tokens, as tall as its tokens need, seen through a 600 × 400 scroll view: laying it
// out and painting it, and taking one keystroke (the key, the new layout and the repaint).
#include "platform/widgets/TokenField.h"

#include "bench/support/BenchSummary.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollArea>

#include <benchmark/benchmark.h>

namespace {

QVariantList manyTokens()
{
    QVariantList tokens;
    for (int i = 0; i < 2000; ++i)
        tokens << QStringLiteral("keyword %1").arg(i);
    return tokens;
}

struct View {
    QScrollArea scrollArea;
    TokenField* field = new TokenField;
    QImage image{600, 400, QImage::Format_ARGB32_Premultiplied};
    View()
    {
        scrollArea.setWidgetResizable(true);
        scrollArea.setWidget(field);
        scrollArea.resize(image.size());
    }
    void paint() { scrollArea.render(&image); }
};

void BM_TokenFieldLayoutAndPaint(benchmark::State& state)
{
    View view;
    const QVariantList tokens = manyTokens();
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        // A new value drops every cached width, so the whole layout is measured again.
        view.field->setObjectValue(tokens);
        QApplication::sendPostedEvents(); // the scroll view takes the field's new height
        view.paint();
        benchmark::DoNotOptimize(view.image.bits());
    }
    // Every token is in the field, and they lay out far taller than the view.
    benchsummary::check(state, view.field->objectValue().size() == tokens.size()
                                   && view.field->heightForWidth(view.field->width()) > view.scrollArea.height() * 10,
                        "the field does not hold its 2,000 tokens laid out");
    benchsummary::addTimeRow("Token field of 2,000 tokens: layout and paint", rounds.spread(), 16e-3);
}
BENCHMARK(BM_TokenFieldLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_TokenFieldKeystroke(benchmark::State& state)
{
    View view;
    view.field->setObjectValue(manyTokens());
    view.field->setSelection(10, 10);
    QApplication::sendPostedEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    benchsummary::Rounds rounds;
    bool typed = true;
    for (auto _ : state) {
        {
            auto timed = rounds.time();
            QApplication::sendEvent(view.field, &press);
            QApplication::sendPostedEvents();
            view.paint();
        }
        state.PauseTiming();
        // The key reached the field: the caret moved past the typed letter, and the backspace took it away.
        typed = typed && view.field->selectionStart() == 11 && view.field->completionSubstring() == QLatin1String("a");
        QApplication::sendEvent(view.field, &backspace);
        typed = typed && view.field->selectionStart() == 10;
        state.ResumeTiming();
    }
    benchsummary::check(state, typed, "the typed letter did not reach the field");
    benchsummary::addTimeRow("Token field of 2,000 tokens: one keystroke", rounds.spread(), 4e-3);
}
BENCHMARK(BM_TokenFieldKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
