#pragma once

#include <QFrame>
#include <QWidget>

#include <optional>

// The inspector's favourite control: a heart, filled when the shown photos are all favourites. A click writes the
// opposite state (a mixed selection shows "not favourite", so a click makes all favourites) and tells it.
class InspectorFavoriteButton : public QWidget {
    Q_OBJECT
public:
    explicit InspectorFavoriteButton(QWidget* parent = nullptr);

    // None: nothing shown to mark.
    std::optional<bool> state() const { return m_state; }
    void setState(std::optional<bool> state);

    QSize sizeHint() const override;

signals:
    // The user clicked: the state the photos should now get.
    void toggled(bool favorite);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate();
    std::optional<bool> m_state;
};

// The inspector's star rating: five stars, the first `rating` filled; none (photos rated differently) shows all
// five hollow and dimmed. A click on a star chooses that rating, a click on the rating already shown clears it;
// the digit keys 0 to 5 choose too.
class InspectorRatingControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStars = 5;

    explicit InspectorRatingControl(QWidget* parent = nullptr);

    std::optional<int> rating() const { return m_rating; }
    void setRating(std::optional<int> rating);
    // Where star 1 to 5 is drawn.
    QRect starRect(int star) const;

    QSize sizeHint() const override;

signals:
    void ratingChosen(int rating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int rating);
    std::optional<int> m_rating;
};
