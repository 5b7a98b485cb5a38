/*
 * Works out a token's fill and text colours from its own colour, its selection and its fading. The
 * fill is settled first and the text is then contrasted with that fill, so a change to the fill
 * rules can also flip the text between black and white. A colour without an RGB form is not scaled
 * and gets the system text colour.
 */
#include "ui/tokenfield/QVTokenFieldAttachmentCell.h"

#include "platform/widgets/TokenField.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

QColor systemTextColor()
{
    return QGuiApplication::palette().color(QPalette::Text);
}

} // namespace

QColor contrastingTextColor(const QColor& color)
{
    if (!color.isValid())
        return systemTextColor();
    const QColor rgb = color.toRgb();
    const qreal mean = (rgb.redF() + rgb.greenF() + rgb.blueF()) / 3;
    return mean >= 0.64 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor scaledColor(const QColor& color, qreal brightnessFactor, qreal saturationFactor)
{
    if (!color.isValid())
        return color;
    const QColor hsv = color.toHsv();
    // A grey has hue -1, which fromHsvF accepts, so greys need no branch.
    return QColor::fromHsvF(hsv.hsvHueF(), std::clamp(hsv.hsvSaturationF() * saturationFactor, 0.0, 1.0),
                            std::clamp(hsv.valueF() * brightnessFactor, 0.0, 1.0), hsv.alphaF());
}

QColor QVTokenFieldAttachmentCell::tokenForegroundColor(bool selected) const
{
    if (!tokenColor)
        return QColor::fromRgbF(selected ? 0.8 : 0.95, selected ? 0.8 : 0.95, selected ? 0.8 : 0.95, 1.0);
    if (selected)
        return scaledColor(*tokenColor, 1.0, 1.25);
    return faded ? TokenField::fadedTokenColor(*tokenColor) : *tokenColor;
}

QColor QVTokenFieldAttachmentCell::textColor(bool selected) const
{
    return tokenColor ? contrastingTextColor(tokenForegroundColor(selected)) : systemTextColor();
}
