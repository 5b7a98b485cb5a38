/*
 * Connects a token field with the value of a name format, a list of literal texts and token
 * dictionaries. Edits in the field arrive as its signals and leave as valueEdited; menu choices go
 * the other way, building a new list with the static helpers, setting it on the field and then
 * emitting valueEdited. The field calls back for styles, titles, menus and clipboard data, where
 * dictionaries become tokens through the registry. Positions are counted one way throughout: a
 * literal takes its length in UTF-16 units, anything else takes one.
 */
#include "naming/views/AssetTokenFieldController.h"

#include "naming/AssetTokenFactory.h"
#include "naming/AssetTokenKind.h"
#include "naming/NamingStrings.h"
#include "naming/views/AssetTokenField.h"
#include "platform/plist/PropertyList.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace {

const QString kToken = QString::fromLatin1(NamingStrings::tokenKey);
const QString kOption = QString::fromLatin1(NamingStrings::optionKey);

bool isText(const QVariant& object) { return object.userType() == QMetaType::QString; }

// A hash counts as a dictionary too; callers read it through toMap, which converts it.
bool isDictionary(const QVariant& object)
{
    return object.userType() == QMetaType::QVariantMap || object.userType() == QMetaType::QVariantHash;
}

// The kind of a token dictionary, when it names a registered one.
const AssetTokenKind* kindOf(const QVariant& object)
{
    if (!isDictionary(object))
        return nullptr;
    // A missing name gives an invalid variant, which is not text, so it ends in null just like an
    // unregistered name.
    const QVariant name = object.toMap().value(kToken);
    return isText(name) ? AssetTokenFactory::tokenType(name.toString()) : nullptr;
}

AssetTokenPtr tokenFrom(const QVariantMap& dictionary)
{
    const AssetTokenKind* kind = kindOf(dictionary);
    if (!kind)
        return nullptr;
    const QVariant option = dictionary.value(kOption);
    // An option that is not text is treated as absent instead of being converted.
    return kind->init(kind->tokenName(), isText(option) ? std::optional<QString>(option.toString()) : std::nullopt);
}

// The character boundary at or before `offset`, so that a split never cuts a composed character.
int boundaryAtOrBefore(const QString& text, int offset)
{
    // Offsets count UTF-16 units, and one visible character can take several. In "a", "e",
    // combining accent, offset 2 falls between the letter and its accent, so the answer is 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    if (finder.isAtBoundary())
        return offset;
    const int previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

} // namespace

AssetTokenFieldController::AssetTokenFieldController(AssetTokenField* tokenField, QObject* parent)
    : QObject(parent), m_tokenField(tokenField)
{
    Q_ASSERT(tokenField);
    tokenField->setTokenizingCharacters(QString());
    tokenField->setDelegate(this);
    connect(tokenField, &TokenField::objectValueChanged, this,
            [this] { emit valueEdited(m_tokenField->objectValue()); });
    // valueEdited goes out before returnPressed, so a host that acts on Return already has the
    // final text in its model.
    connect(tokenField, &TokenField::returnPressed, this, [this] {
        // Typed text becomes a literal and reaches the model before the field's action.
        m_tokenField->endEditing();
        emit valueEdited(m_tokenField->objectValue());
        emit returnPressed();
    });
}

AssetTokenFieldController::~AssetTokenFieldController()
{
    // The field may be gone already, which the QPointer shows, or may have been given another
    // delegate since; that one must stay in place.
    if (m_tokenField && m_tokenField->delegate() == this)
        m_tokenField->setDelegate(nullptr);
}

QString AssetTokenFieldController::itemsPasteboardType() { return QStringLiteral("AssetTokenFieldPasteboardItems"); }

QString AssetTokenFieldController::writerPasteboardType() { return QStringLiteral("AssetTokenFieldPasteboardType"); }

const QStringList& AssetTokenFieldController::insertTokenNames()
{
    static const QStringList names{
        "title",        "titleOrFilename", "filename",      "fileExtension",      "counter",       "-",
        "creationYear", "creationMonth",   "creationDay",   "creationTime",       "creationTime24", "creationDateCounter",
        "-",            "currentYear",     "currentMonth",  "currentDay",         "currentTime",   "currentTime24",
        "-",            "cameraMake",      "cameraModel",   "-",                  "pixelWidth",    "pixelHeight",
        "pixelCount"};
    return names;
}

// Unregistered names are skipped, while separators are added wherever the list has them. The
// controller is the context of the connections, so a menu that outlives it no longer calls into
// it.
QMenu* AssetTokenFieldController::insertTokenMenu(const QStringList& entries, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("insertTokenMenu"));
    for (const QString& entry : entries) {
        if (entry == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        const AssetTokenKind* kind = AssetTokenFactory::tokenType(entry);
        if (!kind)
            continue;
        QAction* item = menu->addAction(kind->localizedTokenName());
        item->setData(entry);
        connect(item, &QAction::triggered, this, [this, entry] { insertToken(entry); });
    }
    return menu;
}

// The default option is found by making a token without one and asking it, so "counter" comes with
// option "000" and "title" with no option entry. An unregistered identifier still gives a
// dictionary, holding just the name.
QVariantMap AssetTokenFieldController::tokenDictionary(const QString& identifier)
{
    QVariantMap dictionary{{kToken, identifier}};
    if (const AssetTokenKind* kind = AssetTokenFactory::tokenType(identifier))
        if (const std::optional<QString> option = kind->init(identifier)->option())
            dictionary.insert(kOption, *option);
    return dictionary;
}

// Walks the elements until the caret's place is found, then copies the rest unchanged. With "Trip"
// followed by a token and the caret at 2, the literal becomes "Tr" and "ip", the index is 1, and
// the new token lands between them.
AssetTokenFieldController::Insertion AssetTokenFieldController::insertion(const QVariantList& value,
                                                                          std::optional<int> caret,
                                                                          const QVariant& token)
{
    Insertion result;
    if (!caret) {
        result.value = value;
        result.index = int(value.size());
    } else if (*caret <= 0) {
        result.value = value;
        result.index = 0;
    } else {
        // Field position at which the current element starts.
        int position = 0;
        bool placed = false;
        for (const QVariant& element : value) {
            if (placed) {
                result.value.append(element);
                continue;
            }
            const int length = isText(element) ? int(element.toString().size()) : 1;
            if (isText(element) && position < *caret && *caret < position + length) {
                const QString text = element.toString();
                const int split = boundaryAtOrBefore(text, *caret - position);
                // The split can fall back to 0 when the caret is inside the first composed
                // character. The new token then goes in front of the whole text, and no empty
                // literal is left behind.
                if (split > 0)
                    result.value.append(text.left(split));
                result.index = int(result.value.size());
                result.value.append(text.mid(split));
                placed = true;
                continue;
            }
            result.value.append(element);
            position += length;
            // The caret is at the end of this element, so the token goes after it and nothing is
            // split: caret 4 behind "Trip" gives index 1.
            if (position >= *caret) {
                result.index = int(result.value.size());
                placed = true;
            }
        }
        // A caret beyond the last element counts as the end.
        if (!placed)
            result.index = int(result.value.size());
    }
    // Inserted last, so that the index was counted over the existing elements alone.
    result.value.insert(result.index, token);
    return result;
}

void AssetTokenFieldController::insertToken(const QString& identifier)
{
    if (!m_tokenField)
        return;
    AssetTokenField& field = *m_tokenField;
    const bool editing = field.hasFocus();
    // Read before the value is replaced, since the caret belongs to the old content. With a
    // selection its start is used, and the selected text stays in the value.
    const std::optional<int> caret = editing ? std::optional<int>(field.selectionStart()) : std::nullopt;
    const Insertion result = insertion(field.objectValue(), caret, tokenDictionary(identifier));
    field.setObjectValue(result.value);
    // The new token takes one position, so a caret at 3 moves on to 4.
    if (editing)
        field.setSelection(*caret + 1, *caret + 1);
    emit valueEdited(field.objectValue());
}

// An element covers its start up to, but not including, its end. With "Trip" and then a token,
// position 3 is in the text (index 0), 4 is the token (index 1), and 5 is past the end and gives
// -1.
int AssetTokenFieldController::objectIndexAtPosition(const QVariantList& value, int position)
{
    int start = 0;
    for (int index = 0; index < value.size(); ++index) {
        const int length = isText(value[index]) ? int(value[index].toString().size()) : 1;
        if (position < start + length)
            return index;
        start += length;
    }
    return -1;
}

QVariantList AssetTokenFieldController::replacingOption(const QVariantList& value, const QVariantMap& token,
                                                        int objectIndex, const QString& option)
{
    QVariantMap changed = token;
    changed.insert(kOption, option);
    QVariantList result = value;
    // The index picks the right one of two equal tokens: with the same counter at 0 and 2 and
    // index 2, the second is changed. The comparison guards against an index that no longer fits
    // because the value has changed; a failed position lookup (-1) also falls through to the
    // search.
    if (objectIndex >= 0 && objectIndex < result.size() && isDictionary(result[objectIndex])
        && result[objectIndex].toMap() == token) {
        result[objectIndex] = changed;
        return result;
    }
    for (QVariant& element : result)
        if (isDictionary(element) && element.toMap() == token) {
            element = changed;
            break;
        }
    return result;
}

QMenu* AssetTokenFieldController::optionMenu(const QVariantMap& token, int objectIndex, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("optionMenu"));
    // A dictionary that names no registered kind gets an empty menu, not null.
    const AssetTokenPtr current = tokenFrom(token);
    if (!current)
        return menu;
    const std::optional<QString> currentOption = current->option();
    for (const QString& option : current->kind().options()) {
        // A token is made for each option just to get its title: its example, or its display title
        // when there is no example. An option with neither is left out.
        const AssetTokenPtr candidate = current->kind().init(current->name(), option);
        QString title = candidate->exampleString().value_or(QString());
        if (title.isEmpty())
            title = candidate->displayTitle();
        if (title.isEmpty())
            continue;
        QAction* item = menu->addAction(title);
        item->setCheckable(true);
        // A token without an option equals none of them, so no item is checked.
        item->setChecked(currentOption == option);
        item->setData(option);
        QPointer<AssetTokenFieldController> weak(this);
        connect(item, &QAction::triggered, this, [weak, token, objectIndex, option] {
            if (!weak || !weak->m_tokenField)
                return;
            // The value is read when the item is chosen, not when the menu was built, so changes
            // made in between are kept. The token and index do date from the building, which
            // replacingOption allows for.
            AssetTokenField& field = *weak->m_tokenField;
            field.setObjectValue(replacingOption(field.objectValue(), token, objectIndex, option));
            emit weak->valueEdited(field.objectValue());
        });
    }
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // After the chosen item's action has run.
        QTimer::singleShot(0, this, [this] { refreshAfterMenu(); });
    });
    return menu;
}

void AssetTokenFieldController::refreshAfterMenu()
{
    if (!m_tokenField)
        return;
    // The selection is read first because emptying the field loses it. Putting the same value back
    // makes the field build its tokens anew, and the selection is then restored from its two ends.
    const int anchor = m_tokenField->selectionStart();
    const int caret = anchor + m_tokenField->selectionLength();
    const QVariantList value = m_tokenField->objectValue();
    m_tokenField->setObjectValue({});
    m_tokenField->setObjectValue(value);
    m_tokenField->setSelection(anchor, caret);
}

TokenFieldDelegate::TokenStyle AssetTokenFieldController::styleForRepresentedObject(const TokenField*,
                                                                                    const QVariant& object) const
{
    return isText(object) ? TokenStyle::PlainText : TokenStyle::Token;
}

QString AssetTokenFieldController::displayStringForRepresentedObject(const TokenField* field,
                                                                     const QVariant& object) const
{
    if (isText(object))
        return object.toString();
    // An editable field shows the option's example, as in "Counter (001)"; a field that cannot be
    // edited shows the kind's name alone.
    if (const AssetTokenPtr token = isDictionary(object) ? tokenFrom(object.toMap()) : nullptr)
        return field && field->isEditable() ? token->displayTitle() : token->kind().localizedTokenName();
    // Dictionaries of unknown kinds stay visible as their pairs in key order, for example { option
    // = 0; token = foo; }.
    if (isDictionary(object)) {
        QStringList pairs;
        const QVariantMap map = object.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            pairs.append(QStringLiteral("%1 = %2;").arg(entry.key(), entry.value().toString()));
        return QStringLiteral("{ %1 }").arg(pairs.join(QLatin1Char(' ')));
    }
    return object.toString();
}

QVariant AssetTokenFieldController::representedObjectForEditingString(const TokenField*, const QString& text) const
{
    // Typed text stays text even when it spells the name of a token; tokens come from menus or the
    // clipboard.
    return text;
}

bool AssetTokenFieldController::hasMenuForRepresentedObject(const TokenField* field, const QVariant& object) const
{
    const AssetTokenKind* kind = kindOf(object);
    // With fewer than two options there is nothing to choose between.
    return field && field->isEditable() && kind && kind->options().size() >= 2;
}

QMenu* AssetTokenFieldController::menuForRepresentedObject(const TokenField* field, const QVariant& object)
{
    if (!isDictionary(object) || !field)
        return nullptr;
    // The object alone cannot tell which of several equal tokens was clicked, so the index is
    // worked out from the position the field reports.
    const int index = objectIndexAtPosition(field->objectValue(), field->menuTokenPosition());
    QMenu* menu = optionMenu(object.toMap(), index, m_tokenField);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

bool AssetTokenFieldController::writeRepresentedObjects(const TokenField*, const QVariantList& objects,
                                                        QMimeData* mime) const
{
    mime->setData(itemsPasteboardType(), PropertyList::toData(objects, PropertyList::Format::Xml));
    // The class name marks who wrote the list, and readFromMimeData compares it with its own. It
    // comes from the virtual metaObject, so a subclass with its own meta-object writes and accepts
    // its own name.
    mime->setData(writerPasteboardType(), metaObject()->className());
    return true;
}

std::optional<QVariantList> AssetTokenFieldController::readFromMimeData(const TokenField*, const QMimeData* mime) const
{
    // The field's own list is tried before plain text. A list that reads well but has another
    // writer, or does not fit XML, is refused outright, without falling back to text. Data that is
    // no readable list does fall through to the text below.
    if (mime->hasFormat(itemsPasteboardType())) {
        const std::optional<QVariant> items = PropertyList::fromData(mime->data(itemsPasteboardType()));
        if (items && items->userType() == QMetaType::QVariantList) {
            // Only what this field can copy again: a binary list from elsewhere can hold texts XML cannot.
            if (mime->data(writerPasteboardType()) == QByteArray(metaObject()->className())
                && PropertyList::normalized(*items, PropertyList::Format::Xml))
                return items->toList();
            return std::nullopt;
        }
    }
    if (mime->hasText())
        return QVariantList{mime->text()};
    return std::nullopt;
}
