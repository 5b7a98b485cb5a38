/*
 * Shows two photos of one collection side by side and keeps an index and a resolved asset for
 * each. Index changes go through setPickIndex() and setCandidateIndex() into sideIndexDidChange(),
 * which refreshes the asset, the keyword observer, the header controls, the image and the
 * selection given to the presentation host. Buttons and keys send named actions, whose handlers
 * are registered in the constructor. Zooming acts on the pick's scroll view, and syncScrollViews()
 * carries it across. View updates return early outside a window, so viewDidAppear() repeats them.
 */
#include "itemviews/detail/PhotoCompareViewController.h"

#include "itemviews/ActionMenuController.h"
#include "itemviews/detail/CompareStepping.h"
#include "itemviews/inspector/InspectorControls.h"
#include "library/AssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "ui/controls/CartoucheTextField.h"
#include "ui/controls/OverlayButton.h"
#include "ui/controls/ZoomSlider.h"
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"
#include "ui/presentation/ViewerPresentationHost.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSliderScale = 100; // slider steps per unit of magnification

// The two sides at exactly the same size, the separator between them: the sides follow each other in document
// coordinates, which only match when the views do.
class CompareSides : public QWidget {
public:
    using QWidget::QWidget;
    // Only stores the parts; their geometry is set in resizeEvent(), so they have to be handed
    // over before the widget gets its size.
    void setParts(QWidget* pick, QWidget* separator, QWidget* candidate)
    {
        m_pick = pick;
        m_separator = separator;
        m_candidate = candidate;
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (!m_pick || !m_separator || !m_candidate)
            return;
        const int separatorWidth = 1;
        // The two sides get equal widths and the separator takes what is left. A width of 801
        // gives 400, 1 and 400; a width of 800 gives 399, 2 and 399, so an odd pixel goes to the
        // separator and not to one side.
        const int side = std::max(0, (width() - separatorWidth) / 2);
        m_pick->setGeometry(0, 0, side, height());
        m_separator->setGeometry(side, 0, width() - 2 * side, height());
        m_candidate->setGeometry(width() - side, 0, side, height());
    }

private:
    QPointer<QWidget> m_pick;
    QPointer<QWidget> m_separator;
    QPointer<QWidget> m_candidate;
};

} // namespace

PhotoCompareViewController::PhotoCompareViewController(QObject* parent) : ViewerPresentationController(parent)
{
    setObjectName(QStringLiteral("PhotoCompareViewController"));
    // A single shot of zero length gathers a burst of keyword changes: starting the timer again
    // while it is pending restarts it, so both ratings are read once when control returns to the
    // event loop.
    m_starRatingReload.setSingleShot(true);
    m_starRatingReload.setInterval(0);
    connect(&m_starRatingReload, &QTimer::timeout, this, [this] {
        if (!isViewLoaded() || !isViewInWindow())
            return;
        updateStarRatingState(Side::Pick);
        updateStarRatingState(Side::Candidate);
    });
    // Several action names lead to the same few methods, so a button, a menu command and a key
    // press that mean the same thing cannot drift apart in what they do.
    addActionHandler("selectPreviousAction:", [this](QObject*) { selectPreviousCandidate(); });
    addActionHandler("selectNextAction:", [this](QObject*) { selectNextCandidate(); });
    // Next and Previous Photo step the candidate, the side on screen that moves.
    addActionHandler("selectPreviousImage:", [this](QObject*) { selectPreviousCandidate(); });
    addActionHandler("selectNextImage:", [this](QObject*) { selectNextCandidate(); });
    addActionHandler("makePickAction:", [this](QObject*) { makePick(); });
    addActionHandler("commitPickAction:", [this](QObject*) { commitPick(); });
    addActionHandler("switchSelectionTarget:", [this](QObject*) { switchTarget(); });
    addActionHandler("magnificationChanged:", [this](QObject*) { magnificationChanged(); });
    addActionHandler("zoomIn:", [this](QObject*) { zoomIn(); });
    addActionHandler("zoomOut:", [this](QObject*) { zoomOut(); });
    addActionHandler("moveLeft:", [this](QObject*) { selectPreviousCandidate(); });
    addActionHandler("moveRight:", [this](QObject*) { selectNextCandidate(); });
    addActionHandler("insertNewline:", [this](QObject*) { makePick(); });
}

// The scroll views, the two assets and the collection have been given a pointer to this
// controller, so each is told to drop it before the object goes.
PhotoCompareViewController::~PhotoCompareViewController()
{
    for (SingleScrollView* scrollView : {m_pickScrollView.data(), m_candidateScrollView.data()})
        if (scrollView)
            scrollView->setMagnificationDelegate(nullptr);
    // With null as the next asset, watchKeywords() only removes the observer and adds none.
    watchKeywords(m_pickAsset, nullptr);
    watchKeywords(m_candidateAsset, nullptr);
    if (assetCollection())
        assetCollection()->assetCollectionObservers().removeObject(this);
}

QWidget* PhotoCompareViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("PhotoCompareView"));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    m_header = new QWidget(root);
    m_header->setObjectName(QStringLiteral("compareHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 0, 12, 0);
    // Builds the four header controls of one side. The name is the prefix of their object names,
    // so "pick" yields "pickCartouche", and the tuple's order must match the std::tie calls below.
    const auto makeSide = [this](const QString& name, const QString& text) {
        auto* indicator = new IndicatorView(m_header);
        indicator->setObjectName(name + QStringLiteral("IndicatorButton"));
        indicator->setCheckable(true);
        indicator->setChecked(true);
        indicator->setFocusPolicy(Qt::NoFocus);
        indicator->setText(QStringLiteral("●"));
        indicator->setFixedWidth(28);
        connect(indicator, &QPushButton::clicked, this, [this, indicator] {
            // A click on a checkable button toggles it, so the check is put back at once. The
            // indicator therefore stays checked on both sides, and the cartouches show which side
            // is the target.
            indicator->setChecked(true);
            performAction("switchSelectionTarget:", indicator);
        });
        auto* cartouche = new CartoucheTextField(m_header);
        cartouche->setObjectName(name + QStringLiteral("Cartouche"));
        cartouche->setText(text);
        auto* favorite = new InspectorFavoriteButton(m_header);
        favorite->setObjectName(name + QStringLiteral("FavoriteButton"));
        auto* rating = new InspectorRatingControl(m_header);
        rating->setObjectName(name + QStringLiteral("RatingControl"));
        return std::make_tuple(indicator, cartouche, favorite, rating);
    };
    std::tie(m_pickIndicatorButton, m_pickCartouche, m_pickFavoriteButton, m_pickRatingControl) =
        makeSide(QStringLiteral("pick"), tr("Pick"));
    std::tie(m_candidateIndicatorButton, m_candidateCartouche, m_candidateFavoriteButton, m_candidateRatingControl) =
        makeSide(QStringLiteral("candidate"), tr("Candidate"));
    connect(m_pickFavoriteButton, &InspectorFavoriteButton::toggled, this, [this](bool wanted) {
        // The side's state takes the new value before the library is asked to store it;
        // updateFavoriteState() later overwrites it with what the asset reports.
        m_pick.isFavorite = wanted;
        setFavoriteFromBinding(Side::Pick, wanted);
    });
    connect(m_candidateFavoriteButton, &InspectorFavoriteButton::toggled, this, [this](bool wanted) {
        m_candidate.isFavorite = wanted;
        setFavoriteFromBinding(Side::Candidate, wanted);
    });
    connect(m_pickRatingControl, &InspectorRatingControl::ratingChosen, this, [this](int rating) {
        // The control reports zero for no rating, which is kept as an empty optional.
        // setStarRatingFromBinding() turns that back into zero for the library.
        m_pick.starRating = rating > 0 ? std::optional<int>(rating) : std::nullopt;
        setStarRatingFromBinding(Side::Pick, m_pick.starRating);
    });
    connect(m_candidateRatingControl, &InspectorRatingControl::ratingChosen, this, [this](int rating) {
        m_candidate.starRating = rating > 0 ? std::optional<int>(rating) : std::nullopt;
        setStarRatingFromBinding(Side::Candidate, m_candidate.starRating);
    });

    // Committing the pick: it becomes the selection of the photos, which come back.
    m_commitPickButton = new QToolButton(m_header);
    m_commitPickButton->setObjectName(QStringLiteral("commitPickButton"));
    m_commitPickButton->setText(tr("Commit Pick"));
    m_commitPickButton->setToolTip(tr("Select the pick and show the photos again"));
    m_commitPickButton->setFocusPolicy(Qt::NoFocus);
    // Without a pick there is nothing to commit; sideIndexDidChange() sets this again according to
    // whether the pick's index resolves to an asset.
    m_commitPickButton->setEnabled(false);
    connect(m_commitPickButton, &QToolButton::clicked, this,
            [this] { performAction("commitPickAction:", m_commitPickButton); });

    m_previousButton = new QToolButton(m_header);
    m_previousButton->setObjectName(QStringLiteral("previousButton"));
    m_previousButton->setText(QStringLiteral("‹"));
    m_previousButton->setToolTip(tr("Previous Candidate"));
    m_nextButton = new QToolButton(m_header);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setText(QStringLiteral("›"));
    m_nextButton->setToolTip(tr("Next Candidate"));
    for (QToolButton* button : {m_previousButton.data(), m_nextButton.data()}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
    }
    connect(m_previousButton, &QToolButton::clicked, this, [this] { performAction("selectPreviousAction:", m_previousButton); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { performAction("selectNextAction:", m_nextButton); });
    m_magnificationSlider = new ZoomSlider(m_header);
    m_magnificationSlider->setObjectName(QStringLiteral("magnificationSlider"));
    m_magnificationSlider->setFixedWidth(160);
    m_magnificationSlider->setFocusPolicy(Qt::NoFocus);
    connect(m_magnificationSlider, &QSlider::valueChanged, this, [this] {
        // valueChanged is also emitted when code moves the slider. m_syncing is set around such
        // moves, so only the user's own changes become an action.
        if (!m_syncing)
            performAction("magnificationChanged:", m_magnificationSlider);
    });

    header->addWidget(m_pickIndicatorButton);
    header->addWidget(m_pickCartouche);
    header->addWidget(m_pickFavoriteButton);
    header->addWidget(m_pickRatingControl);
    header->addWidget(m_commitPickButton);
    header->addStretch(1);
    header->addWidget(m_previousButton);
    header->addWidget(m_magnificationSlider);
    header->addWidget(m_nextButton);
    header->addStretch(1);
    header->addWidget(m_candidateRatingControl);
    header->addWidget(m_candidateFavoriteButton);
    header->addWidget(m_candidateCartouche);
    header->addWidget(m_candidateIndicatorButton);
    column->addWidget(m_header);

    auto* sides = new CompareSides(root);
    const auto makeScrollView = [sides](const QString& name) {
        // The scroll views are children of the CompareSides widget, which positions them itself;
        // no layout may manage them, or the two would stop having equal sizes.
        auto* scrollView = new SingleScrollView(sides);
        scrollView->setObjectName(name + QStringLiteral("ScrollView"));
        auto* image = new PhotoImageView;
        image->setObjectName(name + QStringLiteral("ImageView"));
        image->setScalesUp(true);
        scrollView->setDocumentView(image);
        return std::make_pair(scrollView, image);
    };
    std::tie(m_pickScrollView, m_pickImageView) = makeScrollView(QStringLiteral("pick"));
    std::tie(m_candidateScrollView, m_candidateImageView) = makeScrollView(QStringLiteral("candidate"));
    auto* separator = new QFrame(sides);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    sides->setParts(m_pickScrollView, separator, m_candidateScrollView);
    column->addWidget(sides, 1);
    // The root has to accept focus because the arrow and Return keys are read from its own key
    // events, in eventFilter().
    root->setFocusPolicy(Qt::StrongFocus);
    root->installEventFilter(this);
    return root;
}

void PhotoCompareViewController::viewDidLoad()
{
    ViewerPresentationController::viewDidLoad();
    // The loaders come first: loadImage() returns without doing anything while a side's loader is
    // null.
    m_pickImageLoader = std::make_unique<PhotoImageLoader>(m_pickImageView);
    m_candidateImageLoader = std::make_unique<PhotoImageLoader>(m_candidateImageView);
    updateFavoriteState(Side::Pick);
    updateStarRatingState(Side::Pick);
    updateFavoriteState(Side::Candidate);
    updateStarRatingState(Side::Candidate);
    loadImage(Side::Pick, true);
    loadImage(Side::Candidate, true);
    m_pickMenu = ActionMenuController::shared().makeActionMenu(true, m_pickImageView);
    m_candidateMenu = ActionMenuController::shared().makeActionMenu(true, m_candidateImageView);
    // The filter on the image views catches double clicks and context menu requests. The default
    // policy is needed for the latter, since it has Qt deliver them as QContextMenuEvent.
    for (PhotoImageView* image : {m_pickImageView.data(), m_candidateImageView.data()}) {
        image->setContextMenuPolicy(Qt::DefaultContextMenu);
        image->installEventFilter(this);
    }
    for (SingleScrollView* scrollView : {m_pickScrollView.data(), m_candidateScrollView.data()}) {
        // Both views get the same range, so a magnification reached on one side is also within the
        // limits of the other. The slider's ends and the menu validation read the pick's view
        // alone and rely on this.
        scrollView->setMinMagnification(0.5);
        scrollView->setMaxMagnification(10.0);
        scrollView->setMagnificationDelegate(this);
        connect(scrollView, &SingleScrollView::documentSizeChanged, this, [this, scrollView] {
            // The image follows the view's size; the loader's memory of full-size images saves a second decode.
            if (m_observingBounds)
                loadImage(scrollView == m_pickScrollView ? Side::Pick : Side::Candidate, true);
        });
    }
    updateIndicators();
    m_syncing = true; // the slider's range is not a user's choice of magnification
    // Magnifications from 0.5 to 10.0 become slider positions from 50 to 1000. Changing the range
    // can move the slider's value, which is why updateSlider() follows once both ends are set.
    m_magnificationSlider->setMinimum(int(std::lround(m_pickScrollView->minMagnification() * kSliderScale)));
    m_magnificationSlider->setMaximum(int(std::lround(m_pickScrollView->maxMagnification() * kSliderScale)));
    m_syncing = false;
    updateSlider();
}

// Watches the root for keys and for showing and hiding, and the two image views for mouse input.
// Returning true consumes the event; the rest goes on to the base class.
bool PhotoCompareViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view()) {
        if (event->type() == QEvent::KeyPress) {
            // The key bindings of the compare view: arrows step the candidate, Return makes it the pick.
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            // Keypad keys, and on macOS the arrow keys too, carry the keypad modifier. Leaving it
            // in would make the comparisons with NoModifier fail for them.
            const Qt::KeyboardModifiers held = keyEvent->modifiers() & ~Qt::KeypadModifier;
            const char* command = nullptr;
            if (held == Qt::NoModifier && keyEvent->key() == Qt::Key_Left)
                command = "moveLeft:";
            else if (held == Qt::NoModifier && keyEvent->key() == Qt::Key_Right)
                command = "moveRight:";
            else if (held == Qt::NoModifier && (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter))
                command = "insertNewline:";
            if (command) {
                performAction(command, this);
                return true;
            }
        } else if (event->type() == QEvent::Show && !m_appeared) {
            // The flag pairs the appear and disappear calls: a second show without a hide between
            // them does not run the appearance steps again. The event is not consumed and still
            // reaches the widget.
            m_appeared = true;
            viewWillAppear();
            viewDidAppear();
        } else if (event->type() == QEvent::Hide && m_appeared) {
            m_appeared = false;
            viewWillDisappear();
        }
    } else if (watched == m_pickImageView || watched == m_candidateImageView) {
        auto* image = static_cast<PhotoImageView*>(watched);
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The position is in the image view's coordinates, which is what
                // doubleClickAction() expects.
                doubleClickAction(image, mouse->pos());
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            // The side under the mouse becomes the target before its menu opens, so the host's
            // selection already holds the photo that was clicked when a command is chosen.
            chooseSideUnderMouse(image);
            QMenu* menu = image == m_pickImageView ? m_pickMenu : m_candidateMenu;
            if (menu)
                menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return ViewerPresentationController::eventFilter(watched, event);
}

int PhotoCompareViewController::photoCount() const
{
    const AssetCollectionPtr collection = assetCollection();
    return collection ? collection->count() : 0;
}

// Tells whether a side's index can be used right now: there is a collection, the index lies from 0
// to count - 1, and the collection returns an asset for it. The tests run in that order, so the
// index is read only when it is set.
bool PhotoCompareViewController::isValid(Side side) const
{
    const std::optional<int>& index = side == Side::Pick ? m_pickIndex : m_candidateIndex;
    const AssetCollectionPtr collection = assetCollection();
    return collection && index && *index >= 0 && *index < collection->count() && collection->asset(*index);
}

// Returns the asset stored at the last index change without asking the collection again. After the
// collection has changed it may no longer match the index, and the observer method below uses
// exactly that to find where the photo went.
PHAssetPtr PhotoCompareViewController::assetOf(Side side) const
{
    return side == Side::Pick ? m_pickAsset : m_candidateAsset;
}

// Leaves the observer list of the collection held at this moment; assetCollectionDidChange() joins
// the list of the one held afterwards.
void PhotoCompareViewController::assetCollectionWillChange()
{
    if (const AssetCollectionPtr collection = assetCollection())
        collection->assetCollectionObservers().removeObject(this);
}

void PhotoCompareViewController::assetCollectionDidChange()
{
    const AssetCollectionPtr collection = assetCollection();
    if (!collection) {
        // Without a collection isValid() is false for both sides, so these calls also clear the
        // stored assets and end the keyword observation.
        setCandidateIndex(std::nullopt);
        setPickIndex(std::nullopt);
        m_acceptsAssetAttributes = false;
        return;
    }
    collection->assetCollectionObservers().addObject(this);
    // With photos 3 and 5 of ten selected the pick is 3 and the candidate 0; with 0 and 4 selected
    // the pick is 0 and the candidate 4.
    const CompareStepping::Sides sides = CompareStepping::initialSides(collection->selectionIndexes(), collection->count());
    setCandidateIndex(sides.candidate);
    setPickIndex(sides.pick);
    m_acceptsAssetAttributes = collection->acceptsAssetAttributes();
    for (auto* control : {static_cast<QWidget*>(m_pickFavoriteButton.data()), static_cast<QWidget*>(m_pickRatingControl.data()),
                          static_cast<QWidget*>(m_candidateFavoriteButton.data()), static_cast<QWidget*>(m_candidateRatingControl.data())})
        if (control)
            control->setEnabled(m_acceptsAssetAttributes);
}

// There is no early return for an unchanged index, here or in setPickIndex(): after a change in
// the collection the same number can stand for another photo, and setting it again refreshes the
// side.
void PhotoCompareViewController::setCandidateIndex(std::optional<int> index)
{
    m_candidateIndex = index;
    sideIndexDidChange(Side::Candidate);
}

void PhotoCompareViewController::setPickIndex(std::optional<int> index)
{
    m_pickIndex = index;
    sideIndexDidChange(Side::Pick);
}

// Brings everything that depends on a side's index up to date. The asset is resolved first,
// because the steps after it read it through assetOf() or directly.
void PhotoCompareViewController::sideIndexDidChange(Side side)
{
    const std::optional<int>& index = side == Side::Pick ? m_pickIndex : m_candidateIndex;
    PHAssetPtr& asset = side == Side::Pick ? m_pickAsset : m_candidateAsset;
    // asset is a reference to the member that is overwritten next, so the old pointer is copied
    // while it is still there.
    const PHAssetPtr previous = asset;
    asset = isValid(side) ? assetCollection()->asset(*index) : nullptr;
    // False only when both assets exist and are equal. Going from no photo to no photo counts as a
    // change. The value is passed to loadImage() as its opportunistic argument.
    const bool changed = !(previous && asset && previous->isEqual(*asset));
    if (side == Side::Pick && m_commitPickButton)
        m_commitPickButton->setEnabled(asset != nullptr);
    watchKeywords(previous, asset);
    updateFavoriteState(side);
    updateStarRatingState(side);
    loadImage(side, changed);
    pushSelectionTarget();
}

// Moves this controller's keyword observer from one asset to the next. Either may be null, and
// passing the same one twice leaves the observer in place.
void PhotoCompareViewController::watchKeywords(const PHAssetPtr& previous, const PHAssetPtr& next)
{
    // Ratings are keywords: a hot key or the inspector changing them shows here.
    if (previous && previous != next)
        removeKeywordObserver(*previous, this);
    if (next && previous != next)
        addKeywordObserver(*next, this);
}

// Both arguments are ignored: the ratings of the two sides are read afresh from their assets when
// the timer fires.
void PhotoCompareViewController::assetKeywordsDidChange(const PHAssetPtr&, const PHFetchResultChangeDetails<PHKeyword>&)
{
    reloadStarRatings();
}

void PhotoCompareViewController::reloadStarRatings() { m_starRatingReload.start(); }

// Rereads the asset and shows its favorite state. Before the view is in a window nothing happens,
// which is harmless because viewDidAppear() calls this again for both sides.
void PhotoCompareViewController::updateFavoriteState(Side side)
{
    if (!isViewLoaded() || !isViewInWindow())
        return;
    SideState& state = side == Side::Pick ? m_pick : m_candidate;
    const PHAssetPtr asset = assetOf(side);
    // An empty value stands for no usable photo and differs from false, a photo that is not a
    // favorite. The tooltip treats the two alike.
    state.isFavorite = isValid(side) && asset ? std::optional<bool>(asset->isFavorite()) : std::nullopt;
    state.favoriteTooltip = state.isFavorite.value_or(false) ? tr("Remove from Favorites") : tr("Add to Favorites");
    if (InspectorFavoriteButton* button = side == Side::Pick ? m_pickFavoriteButton : m_candidateFavoriteButton) {
        button->setState(state.isFavorite);
        button->setToolTip(state.favoriteTooltip);
    }
}

void PhotoCompareViewController::updateStarRatingState(Side side)
{
    if (!isViewLoaded() || !isViewInWindow())
        return;
    SideState& state = side == Side::Pick ? m_pick : m_candidate;
    const PHAssetPtr asset = assetOf(side);
    // As with the favorite state, an empty rating is passed on when the side has no usable photo.
    state.starRating = isValid(side) && asset ? std::optional<int>(PHAssetExtension::starRating(*asset)) : std::nullopt;
    if (InspectorRatingControl* control = side == Side::Pick ? m_pickRatingControl : m_candidateRatingControl)
        control->setRating(state.starRating);
}

// Asks the side's loader for its current photo, or passes null when the index is not valid. The
// previous and next buttons are refreshed here too, since a change of candidate comes through this
// method.
void PhotoCompareViewController::loadImage(Side side, bool opportunistic)
{
    if (!isViewLoaded() || !isViewInWindow())
        return;
    PhotoImageLoader* loader = side == Side::Pick ? m_pickImageLoader.get() : m_candidateImageLoader.get();
    if (!loader)
        return;
    loader->loadImage(isValid(side) ? assetOf(side) : nullptr, false, PHImageManagerMaximumSize, opportunistic);
    if (side == Side::Candidate)
        updateNavigationButtons();
}

void PhotoCompareViewController::updateNavigationButtons()
{
    if (!m_previousButton || !m_nextButton)
        return;
    const bool valid = isValid(Side::Candidate);
    // Each button depends only on whether the candidate is at that end. Among five photos,
    // candidate 0 disables Previous and candidate 4 disables Next, as 4 < 4 is false. The && keeps
    // the empty index from being read.
    m_previousButton->setEnabled(valid && *m_candidateIndex != 0);
    m_nextButton->setEnabled(valid && *m_candidateIndex < photoCount() - 1);
}

// Gives the host one photo, or an empty list when there is none to give. If the candidate is the
// target but not valid, the pick is sent in its place while the flag stays as it is.
void PhotoCompareViewController::pushSelectionTarget()
{
    if (!isViewLoaded() || !isViewInWindow() || !assetCollection())
        return;
    AssetList target;
    if (m_candidateIsSelectionTarget && isValid(Side::Candidate))
        target.push_back(m_candidateAsset);
    else if (isValid(Side::Pick))
        target.push_back(m_pickAsset);
    if (ViewerPresentationHost* viewer = presentationHost())
        viewer->setSelectedAssets(target);
}

void PhotoCompareViewController::selectPreviousCandidate()
{
    if (!assetCollection())
        return;
    // An empty result means that the candidate stays, and then nothing is reloaded or sent to the
    // host.
    if (const std::optional<int> index = CompareStepping::previousCandidate(m_candidateIndex, m_pickIndex, photoCount()))
        setCandidateIndex(*index);
}

void PhotoCompareViewController::selectNextCandidate()
{
    if (!assetCollection())
        return;
    if (const std::optional<int> index = CompareStepping::nextCandidate(m_candidateIndex, m_pickIndex, photoCount()))
        setCandidateIndex(*index);
}

// The candidate becomes the pick and the next photo becomes the candidate. With candidate 2 of
// five photos the pick is 2 and the candidate 3. With candidate 4 there is no further photo, so
// both sides stay on 4.
void PhotoCompareViewController::makePick()
{
    if (!m_candidateIndex)
        return;
    // The pick is set before stepping, because nextCandidate() compares its target with the pick's
    // new index.
    setPickIndex(m_candidateIndex);
    selectNextCandidate();
}

void PhotoCompareViewController::commitPick()
{
    if (!isValid(Side::Pick))
        return;
    // The photos travel as the sender's represented object, by local identifier.
    QAction sender;
    // The action lives on the stack for the length of this call, so whoever handles it has to read
    // the identifiers before returning and must not keep the pointer.
    sender.setData(QStringList{m_pickAsset->localIdentifier()});
    ActionRouter::shared().sendAction("selectAssetsAction:", nullptr, &sender);
}

// Changes the target only if the other side has a valid photo; otherwise the target stays and
// nothing is redrawn or sent.
void PhotoCompareViewController::switchTarget()
{
    if (m_candidateIsSelectionTarget && isValid(Side::Pick))
        m_candidateIsSelectionTarget = false;
    else if (!m_candidateIsSelectionTarget && isValid(Side::Candidate))
        m_candidateIsSelectionTarget = true;
    else
        return;
    updateIndicators();
    pushSelectionTarget();
}

// Unlike switchTarget(), this sets the side outright without asking whether its photo is valid.
// pushSelectionTarget() makes that check when it builds the list.
void PhotoCompareViewController::chooseSideUnderMouse(PhotoImageView* imageView)
{
    if (imageView == m_pickImageView)
        m_candidateIsSelectionTarget = false;
    else if (imageView == m_candidateImageView)
        m_candidateIsSelectionTarget = true;
    else
        return;
    updateIndicators();
    pushSelectionTarget();
}

void PhotoCompareViewController::updateIndicators()
{
    // Both indicators carry the same tooltip because a click on either switches the target; it
    // names the side that the click would select.
    const QString tooltip = m_candidateIsSelectionTarget ? tr("Select Pick") : tr("Select Candidate");
    for (IndicatorView* indicator : {m_pickIndicatorButton.data(), m_candidateIndicatorButton.data()}) {
        if (!indicator)
            continue;
        indicator->setChecked(true);
        indicator->setToolTip(tooltip);
    }
    if (m_pickCartouche)
        m_pickCartouche->setSelected(!m_candidateIsSelectionTarget);
    if (m_candidateCartouche)
        m_candidateCartouche->setSelected(m_candidateIsSelectionTarget);
}

void PhotoCompareViewController::setFavoriteFromBinding(Side side, bool wanted)
{
    if (!isValid(side))
        return;
    const PHAssetPtr asset = assetOf(side);
    // The change is registered with the undo manager of the window that shows the view; null is
    // passed when there is no such window.
    MainWindow* window = isViewLoaded() ? MainWindow::of(view()) : nullptr;
    PhotoLibraryManager::setFavorites({asset}, FavoritesByAsset{{asset, wanted}}, window ? window->undoManager() : nullptr);
}

void PhotoCompareViewController::setStarRatingFromBinding(Side side, std::optional<int> rating)
{
    if (!isValid(side))
        return;
    MainWindow* window = isViewLoaded() ? MainWindow::of(view()) : nullptr;
    PhotoLibraryManager::setStarRating(rating.value_or(0), {assetOf(side)}, window ? window->undoManager() : nullptr);
}

void PhotoCompareViewController::magnificationChanged()
{
    if (!m_pickScrollView || !m_magnificationSlider)
        return;
    // The conversion to qreal comes before the division, so position 250 gives 2.5; dividing
    // integers would lose the fraction. Only the pick's view is set, and syncScrollViews() brings
    // the candidate's along.
    const qreal value = qreal(m_magnificationSlider->value()) / kSliderScale;
    m_pickScrollView->setMagnification(
        std::clamp(value, m_pickScrollView->minMagnification(), m_pickScrollView->maxMagnification()));
}

// Asks for one whole unit more, 1.5 to 2.5 for instance. The limits are not applied here;
// validateMenuItem() disables the command once the maximum is reached.
void PhotoCompareViewController::zoomIn()
{
    if (m_pickScrollView)
        m_pickScrollView->setMagnification(m_pickScrollView->magnification() + 1.0);
}

void PhotoCompareViewController::zoomOut()
{
    if (m_pickScrollView)
        m_pickScrollView->setMagnification(m_pickScrollView->magnification() - 1.0);
}

// Zoom commands need a scroll view with room left in their direction. Other commands are reported
// as enabled.
bool PhotoCompareViewController::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "zoomIn:")
        return m_pickScrollView && m_pickScrollView->magnification() < m_pickScrollView->maxMagnification();
    if (action == "zoomOut:")
        return m_pickScrollView && m_pickScrollView->magnification() > m_pickScrollView->minMagnification();
    return true;
}

void PhotoCompareViewController::doubleClickAction(PhotoImageView* clicked, QPointF location)
{
    SingleScrollView* scrollView = clicked == m_pickImageView ? m_pickScrollView : clicked == m_candidateImageView ? m_candidateScrollView : nullptr;
    if (!scrollView)
        return;
    if (scrollView->magnification() > 1.0) {
        m_magnification = scrollView->magnification();
        scrollView->setMagnification(1.0);
        return;
    }
    // A remembered value below the threshold is replaced by the default for good, so the same test
    // passes on later clicks.
    if (m_magnification < kSmallestRememberedMagnification)
        m_magnification = kDefaultMagnification;
    // The image view's own coordinates are the document's, magnified.
    scrollView->setMagnification(m_magnification, location / scrollView->magnification());
}

// Copies the sender's magnification and visible origin to the other side, then updates the slider.
// A sender that is neither scroll view moves nothing, but the slider is still refreshed.
void PhotoCompareViewController::syncScrollViews(SingleScrollView* sender)
{
    if (!m_pickScrollView || !m_candidateScrollView)
        return;
    // With the delegates off, moving the destination does not report back here and start a loop
    // between the two sides. They are restored below on the only path that gets this far.
    m_pickScrollView->setMagnificationDelegate(nullptr);
    m_candidateScrollView->setMagnificationDelegate(nullptr);
    SingleScrollView* destination = sender == m_pickScrollView ? m_candidateScrollView.data()
                                    : sender == m_candidateScrollView ? m_pickScrollView.data()
                                                                      : nullptr;
    if (destination) {
        // Magnification goes first: how far a view can scroll depends on the size of its magnified
        // document, so an origin set earlier could be out of reach.
        destination->setMagnification(sender->magnification());
        const QPointF origin = sender->documentVisibleRect().topLeft();
        if (origin != destination->clipBounds().topLeft()) {
            destination->scrollToPoint(origin);
            destination->reflectScrolledClipView();
        }
    }
    m_pickScrollView->setMagnificationDelegate(this);
    m_candidateScrollView->setMagnificationDelegate(this);
    updateSlider();
}

void PhotoCompareViewController::updateSlider()
{
    if (!m_magnificationSlider || !m_pickScrollView)
        return;
    // The slider holds whole steps, so a magnification of 1.234 becomes 123. Without the guard
    // that value would come back through magnificationChanged() and set the view to 1.23.
    m_syncing = true;
    m_magnificationSlider->setValue(int(std::lround(m_pickScrollView->magnification() * kSliderScale)));
    m_syncing = false;
}

void PhotoCompareViewController::updateHeaderInsets()
{
    // The title bar and tool bar never cover a Qt window's content, so the controls start at their own margins.
    if (QLayout* layout = isViewLoaded() ? view()->layout() : nullptr)
        layout->setContentsMargins(0, 12, 0, 0);
}

void PhotoCompareViewController::viewWillAppear() { updateHeaderInsets(); }

// Repeats the updates that return early while the view is outside a window, such as those made
// when the collection was set beforehand.
void PhotoCompareViewController::viewDidAppear()
{
    updateFavoriteState(Side::Pick);
    updateStarRatingState(Side::Pick);
    updateFavoriteState(Side::Candidate);
    updateStarRatingState(Side::Candidate);
    loadImage(Side::Pick, true);
    loadImage(Side::Candidate, true);
    // Switched on after both images have been requested, so size changes before this point do not
    // ask for them a second time.
    m_observingBounds = true;
    updateHeaderInsets();
    pushSelectionTarget();
    view()->setFocus(Qt::OtherFocusReason);
}

void PhotoCompareViewController::viewWillDisappear()
{
    if (const AssetCollectionPtr collection = assetCollection())
        collection->assetCollectionObservers().removeObject(this);
    // The collection is given up on hiding, so a new one has to be set before the view can show
    // photos again. The loaders are cancelled after that, so a load started along the way does not
    // stay in flight.
    setAssetCollection(nullptr);
    if (m_pickImageLoader)
        m_pickImageLoader->cancel();
    if (m_candidateImageLoader)
        m_candidateImageLoader->cancel();
    m_observingBounds = false;
}

// Follows both photos through a change in the collection's content. Reports from a collection
// other than the current one are ignored.
void PhotoCompareViewController::assetCollectionDidChange(AssetCollection* collection,
                                                          const PHFetchResultChangeDetails<PHAsset>*)
{
    if (!collection || collection != assetCollection().get())
        return;
    const int count = collection->count();
    const auto follow = [&](Side side, bool pick) {
        const PHAssetPtr asset = assetOf(side);
        std::optional<int> index = pick ? m_pickIndex : m_candidateIndex;
        // The photo is looked up by the asset stored before the change. If it stood at 4 and two
        // photos ahead of it were removed, it is found at 2 and the side moves there.
        const std::optional<int> found = asset ? collection->index(*asset) : std::nullopt;
        if (found) {
            index = found;
        } else if (index) {
            // The photo is gone. An index still in range is kept, so the photo now at that place
            // takes over. Past the end, the pick goes to 0 and the candidate to the last photo:
            // candidate 9 of ten becomes 8 when nine remain. With one photo or none left, such a
            // side is emptied.
            if (*index >= count)
                index = count > 1 ? std::optional<int>(pick ? 0 : count - 1) : std::nullopt;
        } else {
            return;
        }
        // The setter runs even if the number is the same, because the asset behind it may be a
        // different one.
        if (pick)
            setPickIndex(index);
        else
            setCandidateIndex(index);
    };
    follow(Side::Candidate, false);
    follow(Side::Pick, true);
}
