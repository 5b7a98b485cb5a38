/*
 * Builds the inspector's column of fields and keeps it in step with the inspector, which holds the
 * values. loadView must run before connectFields, since the connections use the widgets it makes.
 * From then on the inspector's signals refresh the title, the rating row and the enabled states,
 * while edits in the widgets go back to the inspector. updateDetails and updateMapAnnotations fill
 * the labels and the map, each reading either the fetched photos or a large selection's summary.
 */
#include "itemviews/inspector/InspectorView.h"

#include "itemviews/inspector/InspectorMapController.h"

#include "itemviews/inspector/InspectorControls.h"
#include "itemviews/inspector/InspectorScrollView.h"
#include "itemviews/inspector/InspectorTitleModel.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/PHAssetExtension.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"
#include "resources/MorvaneResources.h"
#include "ui/controls/EditableTextField.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMinimumWidth = 220;
constexpr int kMapHeight = 180;

QLabel* sectionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A label whose text never widens the column: it wraps, and a word longer than the column is cut.
QLabel* valueLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Plain text keeps a name with angle brackets in it from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(1);
    return label;
}

QToolButton* infoButton(const QString& objectName, const QString& toolTip)
{
    // The icon comes from a Qt resource path, so the resources are set up before it is loaded.
    MorvaneResources::initialize();
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(QIcon(QStringLiteral(":/icons/info.circle.svg")));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(toolTip);
    // The button has an icon and no text, so the tool tip also serves as its name for screen
    // readers.
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

InspectorView::InspectorView(InspectorViewController& inspector, std::function<UndoManager*()> undoManager)
    : m_inspector(inspector), m_undoManager(std::move(undoManager))
{
}

QVTokenField* InspectorView::keywordTokenField() const
{
    return m_keywordTokenField;
}

QFrame* InspectorView::mapViewBox() const
{
    return m_mapViewBox;
}

QWidget* InspectorView::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("InspectorViewController"));
    view->setMinimumWidth(kMinimumWidth);
    buildView(view);
    return view;
}

// Lays out the sections from top to bottom inside the scroll area. Widgets that later methods need
// are kept in members; the layouts give them all their parents, which then own them.
void InspectorView::buildView(QWidget* view)
{
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new InspectorScrollView;
    outer->addWidget(m_scrollView);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("inspectorContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    auto* sharedRow = new QHBoxLayout;
    auto* sharedLabel =
        new QLabel(InspectorViewController::tr("Shared Album", "Inspector note that the photos lie in a shared album"));
    sharedLabel->setObjectName(QStringLiteral("sharedAlbumLabel"));
    m_sharedAlbumButton = infoButton(
        QStringLiteral("sharedAlbumPopoverButton"),
        InspectorViewController::tr("Why can't I edit these photos?", "Inspector shared album info button tool tip"));
    sharedRow->addWidget(sharedLabel);
    sharedRow->addWidget(m_sharedAlbumButton);
    sharedRow->addStretch();
    // The row gets a widget of its own because a layout cannot be hidden. setLayout makes that
    // widget the button's parent, which is how updateEnabledStates finds it.
    auto* sharedBox = new QWidget;
    sharedBox->setObjectName(QStringLiteral("sharedAlbumBox"));
    sharedBox->setLayout(sharedRow);
    sharedRow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sharedBox);

    layout->addWidget(sectionLabel(InspectorViewController::tr("Title", "Inspector section title")));
    m_titleField = new AssetPropertyTextField;
    m_titleField->setObjectName(QStringLiteral("titleField"));
    // The title is kept exactly as typed or pasted (line breaks and control characters too); the field shows it on
    // one line and never asks for more width than the column has.
    m_titleField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_titleField->setMinimumWidth(1);
    layout->addWidget(m_titleField);

    auto* ratingRow = new QHBoxLayout;
    m_favoriteButton = new InspectorFavoriteButton;
    m_favoriteButton->setObjectName(QStringLiteral("favoriteButton"));
    m_ratingControl = new InspectorRatingControl;
    m_ratingControl->setObjectName(QStringLiteral("ratingControl"));
    ratingRow->addWidget(m_favoriteButton);
    ratingRow->addSpacing(8);
    ratingRow->addWidget(m_ratingControl);
    ratingRow->addStretch();
    layout->addLayout(ratingRow);

    layout->addSpacing(6);
    layout->addWidget(sectionLabel(InspectorViewController::tr("Keywords", "Inspector section title")));
    m_keywordTokenField = new QVTokenField;
    m_keywordTokenField->setObjectName(QStringLiteral("keywordTokenField"));
    layout->addWidget(m_keywordTokenField);

    layout->addSpacing(6);
    auto* placeHeader = new QHBoxLayout;
    placeHeader->addWidget(sectionLabel(InspectorViewController::tr("Place", "Inspector section title")));
    m_locationDataButton = infoButton(
        QStringLiteral("locationDataPopoverButton"),
        InspectorViewController::tr("Place names are being computed", "Inspector location data info button tool tip"));
    placeHeader->addWidget(m_locationDataButton);
    placeHeader->addStretch();
    layout->addLayout(placeHeader);
    m_placeLabel = valueLabel(QStringLiteral("placeLabel"));
    layout->addWidget(m_placeLabel);
    m_pokeButton = new QPushButton(
        InspectorViewController::tr("Update Place Names", "Inspector button asking Photos to compute place names"));
    m_pokeButton->setObjectName(QStringLiteral("pokePhotosButton"));
    // One button a row: side by side they would ask for more width than a narrow column has.
    layout->addWidget(m_pokeButton, 0, Qt::AlignLeft);
    auto* openButton =
        new QPushButton(InspectorViewController::tr("Show in Photos", "Inspector button opening Photos"));
    openButton->setObjectName(QStringLiteral("openPhotosButton"));
    layout->addWidget(openButton, 0, Qt::AlignLeft);
    // This connection lasts until the inspector or the button goes, not until this object does, so
    // this object must live as long as the button can be clicked.
    QObject::connect(openButton, &QPushButton::clicked, &m_inspector,
                     [this, openButton] { m_inspector.openPhotosApplication(openButton); });

    m_mapViewBox = new QFrame;
    m_mapViewBox->setObjectName(QStringLiteral("mapViewBox"));
    m_mapViewBox->setFrameShape(QFrame::StyledPanel);
    m_mapViewBox->setFixedHeight(kMapHeight);
    // The layout has no margins, so a map added to it fills the box up to its frame.
    auto* mapLayout = new QVBoxLayout(m_mapViewBox);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mapViewBox);

    layout->addSpacing(6);
    layout->addWidget(sectionLabel(InspectorViewController::tr("Date", "Inspector section title")));
    m_dateLabel = valueLabel(QStringLiteral("dateLabel"));
    layout->addWidget(m_dateLabel);
    layout->addSpacing(6);
    layout->addWidget(sectionLabel(InspectorViewController::tr("Details", "Inspector section title")));
    m_technicalLabel = valueLabel(QStringLiteral("technicalLabel"));
    layout->addWidget(m_technicalLabel);

    // The stretch takes up spare height, so in a tall window the fields stay together at the top.
    layout->addStretch();
    auto* bottomSpace = new QWidget;
    bottomSpace->setObjectName(QStringLiteral("bottomSpace"));
    // The spacer has no height until the scroll view's insets are next set; insets set before it
    // is handed over do not reach it.
    bottomSpace->setFixedHeight(0);
    layout->addWidget(bottomSpace);
    m_scrollView->setBottomSpaceLayoutConstraint(bottomSpace);
    // Set last, because a scroll area needs the content's layout in place before it takes the
    // widget. It owns the content from here on.
    m_scrollView->setWidget(content);
}

// Wires both directions, then shows the current values once, since signals bring only later
// changes. The widgets and the keyword field's controller must exist by now.
void InspectorView::connectFields()
{
    InspectorViewController* inspector = &m_inspector;
    QObject::connect(inspector, &InspectorViewController::assetTitleChanged, inspector, [this] { updateTitleField(); });
    // Qt sends this on Return and also when the field loses focus, so it can arrive without any
    // typing; commitTitleField sorts that out.
    QObject::connect(m_titleField, &QLineEdit::editingFinished, inspector, [this] { commitTitleField(); });
    QObject::connect(inspector, &InspectorViewController::isFavoriteChanged, inspector,
                     [this] { m_favoriteButton->setState(m_inspector.isFavorite()); });
    QObject::connect(m_favoriteButton, &InspectorFavoriteButton::toggled, inspector, [this](bool favorite) {
        // The value goes in first, so that the action finds the newly chosen one. The rating below
        // keeps the same order.
        m_inspector.setIsFavorite(favorite);
        m_inspector.setIsFavoriteAction(m_favoriteButton);
    });
    QObject::connect(inspector, &InspectorViewController::starRatingChanged, inspector,
                     [this] { m_ratingControl->setRating(m_inspector.starRating()); });
    QObject::connect(m_ratingControl, &InspectorRatingControl::ratingChosen, inspector, [this](int rating) {
        m_inspector.setStarRating(rating);
        m_inspector.setStarRatingAction(m_ratingControl);
    });
    QObject::connect(m_sharedAlbumButton, &QToolButton::clicked, inspector,
                     [this] { m_inspector.showSharedAlbumPopover(m_sharedAlbumButton); });
    QObject::connect(m_locationDataButton, &QToolButton::clicked, inspector,
                     [this] { m_inspector.showLocationDataPopover(m_locationDataButton); });
    QObject::connect(m_pokeButton, &QPushButton::clicked, inspector,
                     [this] { m_inspector.pokePhotosApplication(m_pokeButton); });
    // One refresh works out all the enabled states afresh, so these signals may come in any order.
    const auto updateEnabled = [this] { updateEnabledStates(); };
    QObject::connect(inspector, &InspectorViewController::hasAssetsChanged, inspector, updateEnabled);
    QObject::connect(inspector, &InspectorViewController::acceptsAssetAttributesChanged, inspector, updateEnabled);
    QObject::connect(inspector, &InspectorViewController::waitingForLocationDataChanged, inspector, updateEnabled);
    // The place text for a location without names depends on this flag too, so the details are
    // redrawn along with the buttons.
    QObject::connect(inspector, &InspectorViewController::waitingForLocationDataChanged, inspector,
                     [this] { updateDetails(); });
    QObject::connect(m_inspector.keywordTokenFieldController(), &KeywordTokenFieldController::enabledChanged, inspector,
                     updateEnabled);
    m_favoriteButton->setState(m_inspector.isFavorite());
    m_ratingControl->setRating(m_inspector.starRating());
    updateTitleField();
    updateEnabledStates();
}

void InspectorView::updateTitleField()
{
    if (!m_titleField)
        return;
    using Marker = InspectorFieldValues::Title::Marker;
    const InspectorFieldValues::Title title = m_inspector.assetTitle();
    switch (title.marker) {
    case Marker::Value:
        // A value of none means that the photos agree on having no title: the field is empty and
        // shows the ordinary placeholder.
        m_titleField->setText(title.value.value_or(QString()));
        m_titleField->setPlaceholderText(InspectorViewController::tr("Title", "Inspector title field placeholder"));
        break;
    case Marker::MultipleValues:
        // The text is cleared so that the placeholder shows. An empty field the user has not
        // changed is not written back.
        m_titleField->clear();
        m_titleField->setPlaceholderText(
            InspectorViewController::tr("Multiple Values", "Inspector title field placeholder for differing titles"));
        break;
    case Marker::NoSelection:
        m_titleField->clear();
        m_titleField->setPlaceholderText(
            InspectorViewController::tr("No Selection", "Inspector title field placeholder without photos"));
        break;
    }
    // Setting the text leaves the cursor at its end, which would show the tail of a long title;
    // this brings its start back into view.
    m_titleField->setCursorPosition(0);
    // Marks the text as set by the program and not typed, which is what commitTitleField goes by.
    m_titleField->setModified(false);
}

void InspectorView::commitTitleField()
{
    // An untouched field writes nothing. Without this test, tabbing through a field that says
    // Multiple Values would send an empty text and remove every title.
    if (!m_titleField || !m_titleField->isModified())
        return;
    // Reset before the title is sent, so that Return followed by a loss of focus commits it once
    // and not twice.
    m_titleField->setModified(false);
    const QString text = m_titleField->text();
    // An emptied field removes the title.
    m_inspector.setAssetTitle(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void InspectorView::updateEnabledStates()
{
    // The title field stands for the whole view here: the other widgets are made along with it and
    // are used below without a test.
    if (!m_titleField)
        return;
    const bool hasAssets = m_inspector.hasAssets();
    const bool accepts = m_inspector.acceptsAssetAttributes();
    const bool editable = hasAssets && accepts;
    m_titleField->setEnabled(editable);
    m_favoriteButton->setEnabled(editable);
    m_ratingControl->setEnabled(editable);
    // The field is also disabled while its controller has an empty list of photos.
    const KeywordTokenFieldController* keywordField = m_inspector.keywordTokenFieldController();
    const bool keywordsEditable = accepts && (!keywordField || keywordField->isEnabled());
    m_keywordTokenField->setEnabled(keywordsEditable);
    // Shows or hides the whole row, label included. Photos that do not accept edits bring it up;
    // without photos it stays hidden, as there is nothing to explain.
    m_sharedAlbumButton->parentWidget()->setVisible(hasAssets && !accepts);
    m_locationDataButton->setVisible(m_inspector.waitingForLocationData());
    m_pokeButton->setVisible(m_inspector.waitingForLocationData());
}

void InspectorView::updateDetails()
{
    if (!m_placeLabel)
        return;
    if (m_inspector.largeSelection()) {
        updateLargeSelectionDetails();
        return;
    }
    const std::optional<AssetList>& fetched = m_inspector.fetchedAssets();
    // The conditional mixes an existing list with a new one, so it yields a temporary: a copy or
    // an empty list. The reference keeps it alive to the end of the method.
    const AssetList& shown = fetched ? *fetched : AssetList();
    const bool located = std::any_of(shown.begin(), shown.end(),
                                     [](const PHAssetPtr& photo) { return PHAssetExtension::hasLocation(*photo); });
    showDetails(!shown.empty(), located, InspectorFieldValues::commonPlace(shown), InspectorFieldValues::dateText(shown),
                InspectorFieldValues::technicalLines(shown));
}

void InspectorView::updateLargeSelectionDetails()
{
    // The place is that of the first located photos, the dates those of the photos taken first and last.
    const auto& summary = m_inspector.summary();
    const int count = m_inspector.largeSelection()->count();
    // Until the summary arrives only the count is known, so the place and the dates are blank
    // while the count already shows.
    if (!summary) {
        showDetails(false, false, std::nullopt, QString(), InspectorFieldValues::countLines(count));
        return;
    }
    // Two photos stand for the whole range: dateText gets two entries even for a selection of
    // 5000, and an empty list when either end is missing.
    AssetList ends;
    if (summary->dates.earliest && summary->dates.latest)
        ends = {summary->dates.earliest, summary->dates.latest};
    showDetails(true, summary->anyLocated, InspectorFieldValues::commonPlace(summary->locatedAssets),
                InspectorFieldValues::dateText(ends), InspectorFieldValues::countLines(count));
}

void InspectorView::showDetails(bool any, bool located, const std::optional<QString>& place, const QString& dates,
                                const QStringList& technical)
{
    // The order of the cases matters: an empty selection is also not located, and a missing place
    // must be ruled out before it is read. No place means that the places differ, an empty one
    // that no name is known. So photos whose common place is empty read Waiting for Place Names
    // while the waiting flag is set, and Unknown Place once it is not.
    if (!any)
        m_placeLabel->clear();
    else if (!located)
        m_placeLabel->setText(
            InspectorViewController::tr("No Location", "Inspector place for photos without a location"));
    else if (!place)
        m_placeLabel->setText(
            InspectorViewController::tr("Multiple Places", "Inspector place for photos in different places"));
    else if (place->isEmpty())
        m_placeLabel->setText(
            m_inspector.waitingForLocationData()
                ? InspectorViewController::tr("Waiting for Place Names", "Inspector place while Photos computes it")
                : InspectorViewController::tr("Unknown Place", "Inspector place for a location without place names"));
    else
        m_placeLabel->setText(*place);
    m_dateLabel->setText(dates);
    m_technicalLabel->setText(technical.join(QLatin1Char('\n')));
}

void InspectorView::updateMapAnnotations()
{
    if (!m_mapViewBox)
        return;
    // Made on first use and kept for later refreshes; the inspector, as its parent, deletes it.
    if (!m_mapController)
        m_mapController = new InspectorMapController(m_mapViewBox, m_undoManager, &m_inspector);
    if (m_inspector.largeSelection()) {
        const auto& summary = m_inspector.summary();
        // Before the summary arrives a null cloud is passed, which the controller takes as no
        // located photo.
        m_mapController->updateMapPlaces(summary ? summary->locatedPlaces : nullptr);
        return;
    }
    const std::optional<AssetList>& fetched = m_inspector.fetchedAssets();
    // Without a fetched list an empty one is sent instead of skipping the call, so that the pins
    // of the previous photos do not stay.
    m_mapController->updateMapAnnotations(fetched ? *fetched : AssetList());
}
