#pragma once

#include <QColor>

#include <optional>

// Black or white, whichever reads better on the colour (the mean of its red, green and blue; alpha does not count);
// the system text colour for a colour that has no RGB form.
QColor contrastingTextColor(const QColor& color);
// The same hue and alpha with brightness and saturation scaled (capped at full); the colour itself when it has no
// RGB form.
QColor scaledColor(const QColor& color, qreal brightnessFactor, qreal saturationFactor);

// How one token of a QVTokenField is drawn: its colour and whether it is faded.
struct QVTokenFieldAttachmentCell {
    std::optional<QColor> tokenColor;
    bool faded = false;

    // The token's fill. Selection wins over fading.
    QColor tokenForegroundColor(bool selected) const;
    // The token's text: contrasting with the fill when the token has a colour.
    QColor textColor(bool selected) const;
};
