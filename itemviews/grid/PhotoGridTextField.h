#pragma once

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <functional>

// The title under a grid thumbnail: at most two lines. A title too wide for one line is broken just after a space
// or punctuation mark near the end of the first line (else inside the word), and a second line still too wide is
// shortened in the middle with an ellipsis, so the start and the end of long file-like names stay visible. The
// flowed text is kept per title and width, so painting measures a title again only when either changes.
class PhotoGridTextField {
public:
    // The height one line is measured for.
    static constexpr int SINGLE_LINE_HEIGHT = 17;
    using Measure = std::function<double(const QString&)>;

    // The text to show for `title` in a field `boundsWidth` wide: the title, or two lines joined by a line feed.
    static QString reflow(const QString& title, double boundsWidth, const Measure& width);

    explicit PhotoGridTextField(const QFont& font);
    const QFont& font() const { return m_font; }
    // reflow() measured with the field's font, remembered for the title and the width.
    QString flowedText(const QString& title, double boundsWidth) const;

private:
    struct Key {
        QString title;
        int width;
        friend bool operator==(const Key& a, const Key& b) { return a.width == b.width && a.title == b.title; }
        friend size_t qHash(const Key& key, size_t seed = 0) { return ::qHash(key.title, uint(seed)) ^ size_t(key.width); }
    };

    QFont m_font;
    QFontMetricsF m_metrics;
    mutable QCache<Key, QString> m_cache;
};
