#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

// Where the palette pane puts its items: the typed entry and the palette pop-up in a fixed column at the left, the
// keyword buttons in two rows of columns to its right, each column wide enough for its wider button within one to
// two base widths. All sizes in device-independent pixels, measured against the enclosing scroll area.
class KeywordPaletteLayout {
public:
    struct Input {
        QMarginsF insets;   // of the scroll area's content
        QSizeF scrollViewSize;
        int keywordCount = 0;
        // The width a keyword item asks for; none: every column gets the base width.
        std::function<double(int item)> itemWidth;
    };

    // Computes every frame; afterwards the answers below describe this pass.
    void prepare(const Input& input);

    // Frames of section 0 (typed entry, pop-up) and section 1 (keywords); empty before the first pass.
    const std::vector<QRectF>& controlItemFrames() const { return m_controlFrames; }
    const std::vector<QRectF>& keywordItemFrames() const { return m_keywordFrames; }
    // The content size of the last pass; zero before the first.
    QSizeF contentSize() const { return m_combinedSize.value_or(QSizeF(0, 0)); }
    // A new width of the scroll area asks for a new pass; before the first pass any width but 0 does.
    bool shouldInvalidateForBoundsWidth(double width) const;

    // The numbers the frames come from, kept for the table tests.
    struct Metrics {
        double available = 0;   // a
        double widest = 0;      // m
        int fitting = 0;        // f
        int columns = 0;        // c
        double columnWidth = 0; // k
        double baseWidth = 0;   // q
        double rowHeight = 0;   // h
    };
    const Metrics& metrics() const { return m_metrics; }

    static constexpr double kControlColumnWidth = 140;
    static constexpr double kMargin = 8;
    static constexpr double kKeywordColumnX = 164;
    static constexpr double kMinimumBaseWidth = 80;

private:
    std::vector<QRectF> m_controlFrames;
    std::vector<QRectF> m_keywordFrames;
    std::optional<QSizeF> m_combinedSize;
    std::optional<QSizeF> m_scrollViewSize;
    Metrics m_metrics;
};
