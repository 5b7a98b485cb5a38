/*
 * Keeps a token field in step with the keywords of a group of items and hands finished edits to
 * the delegate. setAssets and setSelection end a running edit when the items differ, then fill the
 * field through showTitles and reset three sets: titles on some item, titles common to the items,
 * and titles touched in this edit. A change in the field starts an edit, shouldAddObjects records
 * additions, and textDidEndEditing works out removals, asks the delegate and updates the sets from
 * its answer. The same sets decide which tokens are faded.
 */
#include "ui/tokenfield/KeywordTokenFieldController.h"

#include "ui/tokenfield/QVTokenField.h"

#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/palettes/KeywordTitleOrder.h"
#include "library/PHAssetExtension.h"
#include "platform/core/Dispatch.h"

#include <QMimeData>

#include <algorithm>

namespace {

KeywordTokenFieldController::KnownKeywordTitlesSource& knownKeywordTitlesSource()
{
    static KeywordTokenFieldController::KnownKeywordTitlesSource source;
    return source;
}

// None and an empty list count as different, and so does another order: [A, B] against [B, A]
// makes setAssets end the edit.
bool sameAssets(const std::optional<AssetList>& a, const std::optional<AssetList>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return std::equal(a->begin(), a->end(), b->begin(), b->end(), PHObjectEqual());
}

bool allStrings(const QVariantList& objects)
{
    return std::all_of(objects.begin(), objects.end(),
                       [](const QVariant& object) { return object.userType() == QMetaType::QString; });
}

QStringList stringsOf(const QVariantList& objects)
{
    QStringList strings;
    for (const QVariant& object : objects)
        if (object.userType() == QMetaType::QString)
            strings.append(object.toString());
    return strings;
}

QSet<QString> setOf(const QStringList& titles)
{
    return QSet<QString>(titles.begin(), titles.end());
}

} // namespace

KeywordTokenFieldController::KeywordTokenFieldController(QVTokenField* tokenField, QObject* parent)
    : QObject(parent)
    , m_tokenField(tokenField)
{
    Q_ASSERT(Dispatch::isMainThread());
    Q_ASSERT(tokenField);
    tokenField->setTokenizingCharacters(QString());
    tokenField->setDelegate(this);
    connect(tokenField, &TokenField::objectValueChanged, this, [this] {
        if (!m_editing)
            textDidBeginEditing();
    });
    connect(tokenField, &TokenField::editingFinished, this, &KeywordTokenFieldController::textDidEndEditing);
    // With no titles set and m_enabled still false, the field starts out empty and disabled until
    // items are given.
    pushTitlesToField();
    tokenField->setEnabled(m_enabled);
}

KeywordTokenFieldController::~KeywordTokenFieldController()
{
    if (!m_tokenField)
        return;
    // Another delegate may have been installed since; it must stay.
    if (m_tokenField->delegate() == this)
        m_tokenField->setDelegate(nullptr);
    m_tokenField->disconnect(this);
}

void KeywordTokenFieldController::setKnownKeywordTitlesSource(KnownKeywordTitlesSource source)
{
    knownKeywordTitlesSource() = std::move(source);
}

void KeywordTokenFieldController::setAssets(const std::optional<AssetList>& assets)
{
    std::vector<std::optional<QSet<QString>>> keywordTitles;
    keywordTitles.reserve(assets ? assets->size() : 0);
    for (const PHAssetPtr& asset : assets.value_or(AssetList()))
        keywordTitles.push_back(asset ? PHAssetExtension::morvaneFetchKeywordTitles(*asset) : std::nullopt);
    setAssets(assets, keywordTitles);
}

void KeywordTokenFieldController::setAssets(const std::optional<AssetList>& assets,
                                            const std::vector<std::optional<QSet<QString>>>& keywordTitles)
{
    // Has to come before m_assets and m_selection change: the delegate is called from here, and
    // assets() must still name the items the edit was made for.
    if (m_selection || !sameAssets(assets, m_assets))
        commitEditing();
    m_selection.reset();
    QSet<QString> existing;
    std::optional<QSet<QString>> common;
    for (const std::optional<QSet<QString>>& titles : keywordTitles) {
        // An item whose titles could not be read is left out instead of counting as one without
        // keywords, which would empty the common set. {a, b}, none, {a} gives existing {a, b} and
        // common {a}.
        if (!titles)
            continue;
        existing.unite(*titles);
        common = common ? common->intersect(*titles) : *titles;
    }
    m_assets = assets;
    showTitles(existing, common, !(assets && assets->empty()));
}

void KeywordTokenFieldController::setSelection(const AssetSelection& selection, const QSet<QString>& existing,
                                              const QSet<QString>& common)
{
    if (!m_selection || !m_selection->isSame(selection))
        commitEditing();
    m_assets.reset();
    m_selection = selection;
    showTitles(existing, selection.isEmpty() ? std::nullopt : std::optional<QSet<QString>>(common), !selection.isEmpty());
}

void KeywordTokenFieldController::showTitles(const QSet<QString>& existing, const std::optional<QSet<QString>>& common,
                                            bool enabled)
{
    QStringList sorted(existing.begin(), existing.end());
    KeywordTitleOrder::sort(sorted);
    setKeywordTitles(sorted);
    m_existingKeywordTitles = existing;
    m_commonKeywordTitles = common;
    // An empty set, not none: additions and removals are recorded only while this holds a value.
    m_modifiedKeywordTitles = QSet<QString>();
    setEnabled(enabled);
    // The tokens went to the field before the sets were replaced, and fading depends on the sets,
    // so it has to paint again.
    if (m_tokenField)
        m_tokenField->update();
}

void KeywordTokenFieldController::setKeywordTitles(const std::optional<QStringList>& titles)
{
    m_keywordTitles = titles;
    pushTitlesToField();
    emit keywordTitlesChanged();
}

void KeywordTokenFieldController::pushTitlesToField()
{
    if (!m_tokenField)
        return;
    QVariantList objects;
    for (const QString& title : m_keywordTitles.value_or(QStringList()))
        objects.append(title);
    m_tokenField->setObjectValue(objects);
}

void KeywordTokenFieldController::setEnabled(bool enabled)
{
    if (m_tokenField)
        m_tokenField->setEnabled(enabled);
    // The field has been given the state by now in either case; the signal is kept for real
    // changes.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

bool KeywordTokenFieldController::commitEditing()
{
    if (!m_editing)
        return true;
    // When this raises editingFinished, textDidEndEditing clears m_editing, and the check below
    // then does not end the edit a second time.
    if (m_tokenField)
        m_tokenField->endEditing();
    // A field that was changed without being focused announces no end of its own.
    if (m_editing)
        textDidEndEditing();
    return true;
}

void KeywordTokenFieldController::textDidBeginEditing()
{
    m_editing = true;
    m_knownKeywordTitles.reset();
}

void KeywordTokenFieldController::textDidEndEditing()
{
    // Cleared before the delegate is called, so that a setAssets or setSelection made from its
    // callback finds no edit to commit and does not come back in here.
    m_editing = false;
    if (!m_tokenField)
        return;
    // What the field's value binding does first: the field's tokens become the titles.
    m_keywordTitles = stringsOf(m_tokenField->objectValue());
    emit keywordTitlesChanged();

    const QStringList titles = m_keywordTitles.value_or(QStringList());
    const QSet<QString> existing = m_existingKeywordTitles.value_or(QSet<QString>());
    // Titles the items had that are no longer tokens were removed. With existing {a, b, c} and
    // tokens a, c, d this adds b to the d that shouldAddObjects recorded, giving {b, d}. A title
    // added and deleted again within the edit stays in the set, so the delegate needs the titles
    // to tell additions from removals.
    if (m_modifiedKeywordTitles)
        m_modifiedKeywordTitles->unite(existing - setOf(titles));
    if (!m_delegate)
        return;
    const KeywordTokenFieldDelegate::Changes changes = m_delegate->keywordTokenFieldDidChangeKeywords(
        this, titles, existing, m_modifiedKeywordTitles.value_or(QSet<QString>()));
    // Nothing was applied, so the sets stay as they are and the modified titles are offered again
    // when the next edit ends.
    if (!changes.added && !changes.removed)
        return;
    m_existingKeywordTitles = setOf(titles);
    m_modifiedKeywordTitles = QSet<QString>();
    // What was added is now on all items and loses its fading. With existing {a, b} and common
    // {a}, typing b again and getting it back as added makes common {a, b}.
    if (changes.added && m_commonKeywordTitles)
        m_commonKeywordTitles->unite(*changes.added);
    if (changes.removed && m_commonKeywordTitles)
        m_commonKeywordTitles->subtract(*changes.removed);
    m_tokenField->update();
}

QStringList KeywordTokenFieldController::completions(const QString& substring) const
{
    if (substring.isEmpty())
        return {};
    if (!m_knownKeywordTitles) {
        const KnownKeywordTitlesSource& source = knownKeywordTitlesSource();
        m_knownKeywordTitles = source ? source() : KeywordPaletteManager::shared().knownKeywordTitles();
    }
    // Two lists keep the source's order within each group: "Be" against beach, Berlin, Bern gives
    // Berlin, Bern, beach.
    QStringList sameCase;
    QStringList otherCase;
    QSet<QString> seen;
    for (const QString& title : *m_knownKeywordTitles) {
        if (!title.startsWith(substring, Qt::CaseInsensitive) || seen.contains(title))
            continue;
        seen.insert(title);
        (title.startsWith(substring, Qt::CaseSensitive) ? sameCase : otherCase).append(title);
    }
    return sameCase + otherCase;
}

QStringList KeywordTokenFieldController::completionsForSubstring(const TokenField* field, const QString& substring,
                                                                 int) const
{
    return field == m_tokenField ? completions(substring) : QStringList();
}

// Looking at the first entry is enough because completions() puts matches in the typed case first.
// "be" with Berlin as its sole match gives -1.
int KeywordTokenFieldController::indexOfSelectedCompletion(const TokenField*, const QString& substring,
                                                           const QStringList& completions) const
{
    return !completions.isEmpty() && completions.first().startsWith(substring, Qt::CaseSensitive) ? 0 : -1;
}

// Passes the objects on unchanged; the call serves to record them as modified. A list holding
// anything but strings is not recorded.
QVariantList KeywordTokenFieldController::shouldAddObjects(const TokenField* field, const QVariantList& objects, int)
{
    // A title typed, completed or pasted goes to every item at the end of the edit, also to items that have it.
    if (field == m_tokenField && allStrings(objects) && m_modifiedKeywordTitles)
        m_modifiedKeywordTitles->unite(setOf(stringsOf(objects)));
    return objects;
}

// A token is faded when some items have its title, not all do, and this edit has not touched it.
// For items with {a, b} and {a}, b is faded and a is not; typing b again makes it solid at once,
// and a new title c is solid because no item had it.
bool KeywordTokenFieldController::drawFadedTokenForRepresentedObject(const TokenField* field, const QVariant& object) const
{
    if (field != m_tokenField || object.userType() != QMetaType::QString)
        return false;
    const QString title = object.toString();
    return (!m_existingKeywordTitles || m_existingKeywordTitles->contains(title))
        && (!m_commonKeywordTitles || !m_commonKeywordTitles->contains(title))
        && !(m_modifiedKeywordTitles && m_modifiedKeywordTitles->contains(title));
}

bool KeywordTokenFieldController::writeRepresentedObjects(const TokenField*, const QVariantList& objects,
                                                          QMimeData* mime) const
{
    if (!allStrings(objects))
        return false;
    // The comma is what readFromMimeData splits at, so the two have to change together.
    mime->setText(stringsOf(objects).join(QLatin1Char(',')));
    return true;
}

// None means there was no text to read, while text without a usable title, such as " , ", gives an
// empty list.
std::optional<QVariantList> KeywordTokenFieldController::readFromMimeData(const TokenField*, const QMimeData* mime) const
{
    if (!mime || !mime->hasText())
        return std::nullopt;
    // Pieces are trimmed and empty ones dropped, as typed titles are: "a, b" gives a and b, not " b".
    QVariantList titles;
    for (const QString& piece : mime->text().split(QLatin1Char(','))) {
        const QString title = piece.trimmed();
        if (!title.isEmpty())
            titles.append(title);
    }
    return titles;
}

bool KeywordTokenFieldController::doCommand(QVTokenField* field, Command command)
{
    if (command != Command::InsertTab || !field || field != m_tokenField)
        return false;
    const QString substring = field->completionSubstring();
    if (substring.isEmpty())
        return false;
    const QStringList found = completions(substring);
    // A first match equal to the typed text leaves nothing to complete, so Tab keeps its ordinary
    // meaning even if longer titles follow. A match in another case is taken: "ber" becomes
    // Berlin, although indexOfSelectedCompletion would not preselect it.
    if (found.isEmpty() || found.first() == substring)
        return false;
    // Goes in before the edit ends, so that the whole title is applied and not the typed fragment.
    field->insertCompletion(found.first());
    // As if focus left the field and came straight back: the edit ends, and the caret follows the last token.
    field->endEditing();
    field->setSelection(field->length(), field->length());
    field->setFocus(Qt::TabFocusReason);
    return true;
}
