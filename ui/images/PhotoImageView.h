#pragma once

#include <QImage>
#include <QWidget>

// Shows one image scaled to fit its bounds, centred, never enlarged beyond its own size unless asked to.
class PhotoImageView : public QWidget {
    Q_OBJECT
public:
    explicit PhotoImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool hasImage() const { return !m_image.isNull(); }

    // Whether a small image grows to fill the view (thumbnails do, full photos do not).
    bool scalesUp() const { return m_scalesUp; }
    void setScalesUp(bool scalesUp);

    // Where the image is drawn for the view's current size: aspect fit, centred.
    QRectF imageRect() const;
    static QRectF fittedRect(QSizeF imageSize, QRectF bounds, bool scalesUp);

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_scalesUp = true;
};
