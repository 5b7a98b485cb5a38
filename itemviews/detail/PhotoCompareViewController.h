/*
 * Declares a viewer presentation built from two parallel halves, each with its own index, asset,
 * image view, scroll view, image loader and favorite and rating state. Private helpers take a
 * Side, so one body can serve both halves. Changes arrive through three observer or delegate
 * bases, for the collection, for keywords and for scroll view bounds, and through hooks inherited
 * from the base presentation.
 */
#pragma once

#include "itemviews/detail/SingleScrollView.h"
#include "library/AssetCollectionObserver.h"
#include "library/AssetKeywordObserver.h"
#include "ui/controls/CartoucheTextField.h"
#include "ui/controls/OverlayButton.h"
#include "ui/controls/ZoomSlider.h"
#include "ui/images/PhotoImageView.h"
#include "ui/presentation/ViewerPresentationController.h"

#include "platform/photos/PHAsset.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

class InspectorFavoriteButton;
class InspectorRatingControl;
class PhotoImageLoader;
class QMenu;

// Two photos of the collection side by side: the pick (the one being kept) and the candidate compared with it,
// each in a zoomable scroll view that follows the other's magnification and scroll position. The candidate steps
// through the collection over the pick; Return makes it the pick; committing the pick selects it in the master
// presentation. One side is the selection target: its photo is the viewer's selection, so the inspector and the
// commands act on the side the user chose.
class PhotoCompareViewController : public ViewerPresentationController,
                                   public AssetCollectionObserver,
                                   public AssetKeywordObserver,
                                   public SingleScrollViewMagnificationDelegate {
    Q_OBJECT
public:
    // Also the starting value of m_magnification, so rememberedMagnification() returns 5.0 until
    // another value is stored.
    static constexpr qreal kDefaultMagnification = 5.0;
    static constexpr qreal kSmallestRememberedMagnification = 1.6;

    explicit PhotoCompareViewController(QObject* parent = nullptr);
    // Has to be defined where PhotoImageLoader is a complete type: it is only forward-declared
    // here, and the two unique_ptr members need its destructor.
    ~PhotoCompareViewController() override;

    // Outlets.
    PhotoImageView* pickImageView() const { return m_pickImageView; }
    PhotoImageView* candidateImageView() const { return m_candidateImageView; }
    SingleScrollView* pickScrollView() const { return m_pickScrollView; }
    SingleScrollView* candidateScrollView() const { return m_candidateScrollView; }
    QToolButton* previousButton() const { return m_previousButton; }
    QToolButton* nextButton() const { return m_nextButton; }
    ZoomSlider* magnificationSlider() const { return m_magnificationSlider; }
    IndicatorView* pickIndicatorButton() const { return m_pickIndicatorButton; }
    IndicatorView* candidateIndicatorButton() const { return m_candidateIndicatorButton; }
    CartoucheTextField* pickCartouche() const { return m_pickCartouche; }
    CartoucheTextField* candidateCartouche() const { return m_candidateCartouche; }

    bool candidateIsSelectionTarget() const { return m_candidateIsSelectionTarget; }
    // No value and index 0 are different states: 0 is the first photo, so test has_value() rather
    // than the number.
    std::optional<int> candidateIndex() const { return m_candidateIndex; }
    void setCandidateIndex(std::optional<int> index);
    PHAssetPtr candidateAsset() const { return m_candidateAsset; }
    std::optional<int> pickIndex() const { return m_pickIndex; }
    void setPickIndex(std::optional<int> index);
    PHAssetPtr pickAsset() const { return m_pickAsset; }
    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }
    // Has three states: no value, false and true. A plain if on the result tests whether a value
    // is present, not whether the photo is a favorite, so compare it with true instead.
    std::optional<bool> pickIsFavorite() const { return m_pick.isFavorite; }
    QString pickFavoriteTooltip() const { return m_pick.favoriteTooltip; }
    std::optional<int> pickStarRating() const { return m_pick.starRating; }
    std::optional<bool> candidateIsFavorite() const { return m_candidate.isFavorite; }
    QString candidateFavoriteTooltip() const { return m_candidate.favoriteTooltip; }
    std::optional<int> candidateStarRating() const { return m_candidate.starRating; }
    // Returns the number stored in this controller; it does not ask either scroll view for its
    // current magnification.
    qreal rememberedMagnification() const { return m_magnification; }

    void selectPreviousCandidate();
    void selectNextCandidate();
    void makePick();
    void commitPick();
    void switchTarget();
    void magnificationChanged();
    void zoomIn();
    void zoomOut();
    // The double click on one side's image, at `location` in that image view.
    void doubleClickAction(PhotoImageView* clicked, QPointF location);
    void reloadStarRatings();

    bool validateMenuItem(QAction* item) override;
    // Shares its name with the parameterless hook below. A declaration hides base functions of the
    // same name, so both overloads are declared in this class to stay reachable through it.
    void assetCollectionDidChange(AssetCollection* collection, const PHFetchResultChangeDetails<PHAsset>* details) override;
    void assetKeywordsDidChange(const PHAssetPtr& asset, const PHFetchResultChangeDetails<PHKeyword>& details) override;
    // SingleScrollView calls this synchronously from setBounds, after its new origin and
    // magnification are stored, and passes itself. Moving the other scroll view from here calls
    // back in the same way if that view has the same delegate, so an implementation must be
    // prepared for re-entry.
    void syncScrollViews(SingleScrollView* scrollView) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void assetCollectionWillChange() override;
    void assetCollectionDidChange() override;
    // Sees events just for objects this controller was installed on as a filter; returning true
    // keeps the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Side { Pick, Candidate };
    // A fresh SideState has no favorite flag, an empty tooltip and no rating, so "not known" can
    // be told apart from "not a favorite".
    struct SideState {
        std::optional<bool> isFavorite;
        QString favoriteTooltip;
        std::optional<int> starRating;
    };

    bool isValid(Side side) const;
    PHAssetPtr assetOf(Side side) const;
    void sideIndexDidChange(Side side);
    void updateFavoriteState(Side side);
    void updateStarRatingState(Side side);
    void loadImage(Side side, bool opportunistic);
    void pushSelectionTarget();
    void updateIndicators();
    void updateHeaderInsets();
    void updateNavigationButtons();
    void setFavoriteFromBinding(Side side, bool wanted);
    void setStarRatingFromBinding(Side side, std::optional<int> rating);
    void chooseSideUnderMouse(PhotoImageView* imageView);
    void watchKeywords(const PHAssetPtr& previous, const PHAssetPtr& next);
    void viewWillAppear();
    void viewDidAppear();
    void viewWillDisappear();
    void updateSlider();
    int photoCount() const;

    // These guarded pointers do not own the widgets; each turns null when its widget is destroyed,
    // for example by its parent, so code that can run late should test them first.
    QPointer<PhotoImageView> m_pickImageView;
    QPointer<PhotoImageView> m_candidateImageView;
    QPointer<SingleScrollView> m_pickScrollView;
    QPointer<SingleScrollView> m_candidateScrollView;
    QPointer<QToolButton> m_commitPickButton;
    QPointer<QToolButton> m_previousButton;
    QPointer<QToolButton> m_nextButton;
    QPointer<QWidget> m_header;
    QPointer<ZoomSlider> m_magnificationSlider;
    QPointer<IndicatorView> m_pickIndicatorButton;
    QPointer<IndicatorView> m_candidateIndicatorButton;
    QPointer<CartoucheTextField> m_pickCartouche;
    QPointer<CartoucheTextField> m_candidateCartouche;
    QPointer<InspectorFavoriteButton> m_pickFavoriteButton;
    QPointer<InspectorFavoriteButton> m_candidateFavoriteButton;
    QPointer<InspectorRatingControl> m_pickRatingControl;
    QPointer<InspectorRatingControl> m_candidateRatingControl;
    QPointer<QMenu> m_pickMenu;
    QPointer<QMenu> m_candidateMenu;

    // The candidate is the target until something switches it, matching the empty indexes below,
    // where neither side has a photo yet.
    bool m_candidateIsSelectionTarget = true;
    std::optional<int> m_candidateIndex;
    PHAssetPtr m_candidateAsset;
    std::optional<int> m_pickIndex;
    PHAssetPtr m_pickAsset;
    bool m_acceptsAssetAttributes = true;
    SideState m_pick;
    SideState m_candidate;
    std::unique_ptr<PhotoImageLoader> m_pickImageLoader;
    std::unique_ptr<PhotoImageLoader> m_candidateImageLoader;
    bool m_observingBounds = false;
    qreal m_magnification = kDefaultMagnification;
    // Held by value, so it is destroyed with the controller and cannot fire afterwards.
    QTimer m_starRatingReload;
    bool m_appeared = false;
    bool m_syncing = false;
};
