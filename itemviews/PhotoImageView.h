#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

class Responder;

// Shows one image scaled to fit its bounds, centred, never enlarged beyond its own size unless asked to. With an
// action, a mouse-up sends it (to its target, else up the responder chain from the view).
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

    QByteArray action() const { return m_action; }
    void setAction(const QByteArray& action) { m_action = action; }
    // Not owned; none sends up the responder chain.
    void setTarget(Responder* target);

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    bool m_scalesUp = true;
    QByteArray m_action;
    Responder* m_target = nullptr;
    QPointer<QObject> m_targetObject;
};
