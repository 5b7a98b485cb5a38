// Shows every shared control, in its normal and selected or pressed states, in one window.
// morvane-widget-gallery [--screenshot FILE]: with a file, saves a picture of the window there and quits.
#include "platform/widgets/TokenField.h"
#include "ui/controls/ActionButton.h"
#include "ui/controls/BackgroundView.h"
#include "ui/controls/CartoucheTextField.h"
#include "ui/controls/DragHandle.h"
#include "ui/controls/EditableTextField.h"
#include "ui/controls/KeywordTextField.h"
#include "ui/controls/OverlayButton.h"
#include "ui/controls/PhotoSingleImageView.h"
#include "ui/controls/ToolbarMenuControl.h"
#include "ui/controls/TrackingView.h"
#include "ui/controls/ZoomSlider.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {

// Lines the widgets up from left to right. Adding them to the layout makes them children of the
// box, so callers pass widgets without a parent, and whoever owns the box deletes them with it.
QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    // With the default margins these rows would sit further in than the controls that main adds to
    // the form directly.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The stretch takes the spare width, so the controls stay packed at the left instead of
    // spreading over the row.
    layout->addStretch();
    return box;
}

// Hands back the same pointer, so that a control can be sized inside the list given to row().
QWidget* sized(QWidget* widget, int width, int height)
{
    widget->setFixedSize(width, height);
    return widget;
}

QPixmap photo(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(230, 190, 140));
    painter.fillRect(pixmap.rect(), sky);
    painter.setBrush(QColor(60, 90, 60));
    painter.setPen(Qt::NoPen);
    // The centre lies on the bottom edge, so only the upper half shows, as a hill. At 300×140 the
    // centre is (100, 140) with radii 150 and 46, and the hill rises to y = 94.
    painter.drawEllipse(QPoint(size.width() / 3, size.height()), size.width() / 2, size.height() / 3);
    return pixmap;
}

// The photo with overlay buttons, a triangle and a cartouche on it, as the single and comparison views use them.
QWidget* overlays()
{
    // The controls below are children of the image view: their geometry is in its coordinates, and
    // they are deleted with it.
    auto* image = new PhotoSingleImageView;
    image->setImage(photo({300, 140}).toImage());
    // The positions below are worked out for exactly this size. A layout that stretched the view
    // would leave them off their places.
    image->setFixedSize(300, 140);
    auto* previous = new OverlayButton(image);
    previous->setText(QStringLiteral("‹"));
    previous->setGeometry(8, 50, 36, 40);
    auto* next = new OverlayButton(image);
    next->setText(QStringLiteral("›"));
    // Mirrors the previous button: 256 + 36 = 292 leaves 8 pixels at the right, as there are at
    // the left, and 50 pixels remain above and below.
    next->setGeometry(256, 50, 36, 40);
    // Holds the pressed look without a mouse, so both states can be seen side by side.
    next->setDown(true);
    auto* pick = new CartoucheTextField(image);
    pick->setText(QStringLiteral("Pick"));
    pick->setGeometry(60, 8, 70, 22);
    auto* candidate = new CartoucheTextField(image);
    candidate->setText(QStringLiteral("Candidate"));
    candidate->setSelected(true);
    candidate->setGeometry(140, 8, 100, 22);
    auto* triangle = new TriangleView(image);
    triangle->setGeometry(150, 100, 24, 24);
    return image;
}

// Answers the token field's questions by the token's text alone, so that the one row shows a
// coloured, a faded and a menu token among plain ones. The strings must match those given to
// setObjectValue() in main.
class TokenColours : public TokenFieldDelegate {
public:
    std::optional<QColor> tokenColorForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        if (object.toString() == QLatin1String("Sunset"))
            return QColor(250, 200, 120);
        // No value means that this delegate has no colour of its own for the token.
        return std::nullopt;
    }
    bool drawFadedTokenForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        return object.toString() == QLatin1String("Family");
    }
    bool hasMenuForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        return object.toString() == QLatin1String("Counter");
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the first widget is made. It also takes out the options that Qt itself
    // understands, so the list below holds only the remaining ones.
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int shotIndex = int(arguments.indexOf(QStringLiteral("--screenshot")));
    // Index 0 is the program's name and -1 means not found, so only a positive index counts. If
    // the option comes last, value() gives an empty string and the window stays open as in a
    // normal run.
    const QString shot = shotIndex > 0 ? arguments.value(shotIndex + 1) : QString();

    // Declared after the application and so destroyed before it, together with all the controls
    // that the form has made its children.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Morvane controls"));
    auto* form = new QFormLayout(&window);

    // Static, so that it still exists when the window deletes the token field at the end of main.
    static TokenColours colours;
    auto* tokens = new TokenField;
    tokens->setDelegate(&colours);
    tokens->setObjectValue({QStringLiteral("Beach"), QStringLiteral("Sunset"), QStringLiteral("Family"),
                            QStringLiteral("Counter"), QStringLiteral("Holiday 2025")});
    tokens->setSelection(1, 2);
    form->addRow(QStringLiteral("TokenField"), tokens);

    auto* editable = new EditableTextField;
    editable->setText(QStringLiteral("Harbour at dawn"));
    auto* keyword = new KeywordTextField;
    keyword->setPlaceholderText(QStringLiteral("Add keyword"));
    form->addRow(QStringLiteral("Text fields"), row({editable, keyword}));

    auto* selectable = new SelectableTextField;
    selectable->setText(QStringLiteral("IMG_2041.HEIC — selectable, not editable"));
    form->addRow(QStringLiteral("SelectableTextField"), selectable);

    auto* pick = new CartoucheTextField;
    pick->setText(QStringLiteral("Pick"));
    auto* chosen = new CartoucheTextField;
    chosen->setText(QStringLiteral("Candidate"));
    chosen->setSelected(true);
    form->addRow(QStringLiteral("CartoucheTextField"), row({sized(pick, 80, 22), sized(chosen, 100, 22)}));

    // The action button and both toolbar segments share this menu, so it belongs to the window and
    // not to one of them.
    auto* menu = new QMenu(&window);
    menu->addAction(QStringLiteral("Select All"));
    auto* action = new ActionButton;
    action->setText(QStringLiteral("Actions"));
    action->setActionMenu(menu);
    auto* pressed = new ActionButton;
    pressed->setText(QStringLiteral("Pressed"));
    pressed->setDown(true);
    auto* segments = new ToolbarMenuControl;
    segments->addSegment(app.style()->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("View"), menu);
    segments->addSegment(app.style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Sort"), menu);
    form->addRow(QStringLiteral("Buttons"), row({action, pressed, segments}));

    // Two sliders, at 15 and 80 of 100, show the handle towards either end of the track.
    auto* zoomLow = new ZoomSlider;
    zoomLow->setRange(0, 100);
    zoomLow->setValue(15);
    auto* zoomHigh = new ZoomSlider;
    zoomHigh->setRange(0, 100);
    zoomHigh->setValue(80);
    form->addRow(QStringLiteral("ZoomSlider"), row({sized(zoomLow, 150, 22), sized(zoomHigh, 150, 22)}));

    form->addRow(QStringLiteral("Overlays"), overlays());

    auto* background = new BackgroundView;
    auto* color = new ColorView;
    auto* tracking = new TrackingView;
    auto* handle = new DragHandle;
    handle->setAutoFillBackground(true);
    form->addRow(QStringLiteral("Views"), row({sized(background, 60, 24), sized(color, 60, 24), sized(tracking, 60, 24),
                                               sized(handle, 120, 6)}));

    window.resize(560, 620);
    window.show();
    // Without a file the gallery runs until its window is closed.
    if (shot.isEmpty())
        return app.exec();
    // The timer fires inside exec(), which gives the window 300 ms to be laid out and painted
    // before it is grabbed. The references stay valid because main does not leave exec() before
    // quit() is called. The picture's format follows from the file's suffix.
    QTimer::singleShot(300, &window, [&] {
        window.grab().save(shot);
        app.quit();
    });
    return app.exec();
}
