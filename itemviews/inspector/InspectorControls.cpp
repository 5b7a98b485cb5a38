/*
 * Draws and drives two small inspector inputs, a heart toggle and a row of stars, each holding an
 * optional value that is drawn dimmed while there is none. Mouse and key handlers lead to
 * activate() or choose(), which check that the control is enabled, store the new value through the
 * setter and then emit the signal. Calling a setter directly repaints without emitting, so showing
 * another selection does not come back as a user edit.
 */
#include "itemviews/inspector/InspectorControls.h"

#include "ui/drawing/StarShape.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QChar kHeartFull(0x2665);
const QChar kHeartEmpty(0x2661);
constexpr int kGlyphSide = 20;

void drawGlyph(QPainter& painter, const QRect& rect, QChar glyph, const QColor& color)
{
    QFont font = painter.font();
    // The glyph scales with the rectangle: a widget 24 pixels high gets a 22 pixel font.
    font.setPixelSize(rect.height() - 2);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(glyph));
}

QColor dimmed(const QWidget* widget)
{
    return widget->palette().color(QPalette::Disabled, QPalette::WindowText);
}

} // namespace

InspectorFavoriteButton::InspectorFavoriteButton(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InspectorFavoriteButton::setState(std::optional<bool> state)
{
    // None and false compare as different, so going from one to the other still repaints; both
    // show the hollow heart, but only none is dimmed.
    if (m_state == state)
        return;
    m_state = state;
    setToolTip(state.value_or(false) ? tr("Favorite", "Inspector favourite control tool tip when set")
                                     : tr("Not Favorite", "Inspector favourite control tool tip when not set"));
    update();
}

QSize InspectorFavoriteButton::sizeHint() const
{
    return {kGlyphSide + 4, kGlyphSide + 4};
}

void InspectorFavoriteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool favorite = m_state.value_or(false);
    QColor color = favorite ? QColor(236, 64, 92) : palette().color(QPalette::WindowText);
    if (!isEnabled() || !m_state)
        color = dimmed(this);
    drawGlyph(painter, rect(), favorite ? kHeartFull : kHeartEmpty, color);
}

void InspectorFavoriteButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the widget does nothing, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        activate();
}

void InspectorFavoriteButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InspectorFavoriteButton::activate()
{
    if (!isEnabled())
        return;
    const bool favorite = !m_state.value_or(false);
    // The state is stored before the signal goes out, so a slot that reads state() already gets
    // the new value.
    setState(favorite);
    emit toggled(favorite);
}

InspectorRatingControl::InspectorRatingControl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InspectorRatingControl::setRating(std::optional<int> rating)
{
    if (m_rating == rating)
        return;
    m_rating = rating;
    setToolTip(rating ? QString() : tr("Different Ratings", "Inspector rating control tool tip for mixed ratings"));
    update();
}

QRect InspectorRatingControl::starRect(int star) const
{
    // Stars count from 1, side by side after a 2 pixel margin: star 3 starts at x = 2 + 2 * 20 =
    // 42.
    return {2 + (star - 1) * kGlyphSide, 2, kGlyphSide, kGlyphSide};
}

QSize InspectorRatingControl::sizeHint() const
{
    return {kStars * kGlyphSide + 4, kGlyphSide + 4};
}

void InspectorRatingControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int rating = m_rating.value_or(0);
    const QColor line = !isEnabled() || !m_rating ? dimmed(this) : palette().color(QPalette::WindowText);
    // The same stars as the grid's badges and the action menu, a little inside each star's square.
    for (int star = 1; star <= kStars; ++star)
        paintRatingStar(painter, QRectF(starRect(star)).adjusted(2, 2, -2, -2), star <= rating, line);
}

void InspectorRatingControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int star = 1; star <= kStars; ++star) {
        if (starRect(star).contains(event->pos())) {
            // A rating of none equals no star, so with mixed ratings any star is chosen as clicked
            // and never taken for a clear.
            choose(m_rating == star ? 0 : star);
            return;
        }
    }
    // Left of the first star means no stars. Only x is tested, so a drag released beyond the
    // widget's left edge also chooses 0.
    if (event->pos().x() < starRect(1).left())
        choose(0);
}

void InspectorRatingControl::keyPressEvent(QKeyEvent* event)
{
    // Digits with a modifier go on to the base class, which leaves combinations such as Ctrl+3 to
    // others. Qt marks number pad digits with a modifier of their own, so they are passed on too.
    if (event->modifiers() == Qt::NoModifier && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_5) {
        choose(event->key() - Qt::Key_0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void InspectorRatingControl::choose(int rating)
{
    if (!isEnabled())
        return;
    setRating(rating);
    // Emitted even when the rating is unchanged: pressing 3 while 3 is shown makes setRating()
    // return early, but listeners are still told.
    emit ratingChosen(rating);
}
