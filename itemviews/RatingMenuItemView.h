#pragma once

#include <QWidget>

#include <optional>

// The star rating inside the action menu: a "none" mark and five stars. Pointing at a star fills the stars up to it;
// a click chooses that rating (the mark: 0, no rating).
class RatingMenuItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStars = 5;

    explicit RatingMenuItemView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Where the mark (0) or star 1 to 5 is drawn.
    QRect ratingRect(int rating) const;
    // The rating a point means; none between and beside the stars.
    std::optional<int> ratingAt(const QPoint& point) const;

signals:
    void ratingChosen(int rating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<int> m_hovered;
};
