/*
 * Builds palettes and changes their name and keywords, emitting a signal only when the stored
 * value really differs.
 */
#include "keywords/palettes/KeywordPalette.h"

#include <QUuid>

KeywordPalette::KeywordPalette() : m_uuid(makeUuid()) { }

KeywordPalette::KeywordPalette(QString uuid, std::optional<QString> name, std::optional<QStringList> keywords,
                               std::optional<bool> enabled)
    : m_uuid(std::move(uuid)), m_name(std::move(name)), m_keywords(std::move(keywords)), m_enabled(enabled)
{
}

void KeywordPalette::setName(const std::optional<QString>& name)
{
    // Absent and empty are different values: going from no name to an empty one emits, though the
    // `name` property reads as an empty string both times.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void KeywordPalette::setKeywords(const std::optional<QStringList>& keywords)
{
    if (keywords == m_keywords)
        return;
    m_keywords = keywords;
    emit keywordsChanged();
}

std::shared_ptr<KeywordPalette> KeywordPalette::copy() const
{
    auto palette = std::make_shared<KeywordPalette>();
    // Set directly, as nothing can be connected to the new object yet.
    palette->m_name = m_name;
    palette->m_keywords = m_keywords;
    return palette;
}

QString KeywordPalette::makeUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
