#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A named, ordered list of keyword titles applied with one click. Identity is the uuid: two objects for the same
// stored palette (from an older and a fresh read) are equal; a copy is a new palette. Main thread only.
class KeywordPalette : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ nameText WRITE setNameText NOTIFY nameChanged)
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(QStringList keywords READ keywordList WRITE setKeywordList NOTIFY keywordsChanged)
public:
    // A new palette: a fresh identifier, no name, no keywords, enabled.
    KeywordPalette();
    // A palette read back from the file.
    KeywordPalette(QString uuid, std::optional<QString> name, std::optional<QStringList> keywords,
                   std::optional<bool> enabled);

    const std::optional<QString>& name() const { return m_name; }
    void setName(const std::optional<QString>& name);
    const QString& uuid() const { return m_uuid; }
    const std::optional<QStringList>& keywords() const { return m_keywords; }
    void setKeywords(const std::optional<QStringList>& keywords);
    // Kept and written back; nothing depends on it.
    const std::optional<bool>& enabled() const { return m_enabled; }
    void setEnabled(const std::optional<bool>& enabled) { m_enabled = enabled; }

    // A new palette (new identifier, enabled) with the same name and keywords; not equal to this one.
    std::shared_ptr<KeywordPalette> copy() const;

    friend bool operator==(const KeywordPalette& a, const KeywordPalette& b) { return a.m_uuid == b.m_uuid; }

    // An uppercase platform UUID string, 36 characters.
    static QString makeUuid();

signals:
    void nameChanged();
    void keywordsChanged();

private:
    QString nameText() const { return m_name.value_or(QString()); }
    void setNameText(const QString& name) { setName(name); }
    QStringList keywordList() const { return m_keywords.value_or(QStringList()); }
    void setKeywordList(const QStringList& keywords) { setKeywords(keywords); }

    QString m_uuid;
    std::optional<QString> m_name;
    std::optional<QStringList> m_keywords;
    std::optional<bool> m_enabled = true;
};

using KeywordPalettePtr = std::shared_ptr<KeywordPalette>;
using KeywordPaletteList = QList<KeywordPalettePtr>;

// Hashes as its identifier does (the seed type differs between Qt versions).
using KeywordPaletteHashSeed = decltype(qHash(QString()));
inline KeywordPaletteHashSeed qHash(const KeywordPalette& palette, KeywordPaletteHashSeed seed = 0)
{
    return qHash(palette.uuid(), seed);
}
