#pragma once

#include "naming/tasks/StringTask.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

// Titles from the photos' current titles (else their original file names) with every occurrence of a text
// replaced; letter case is ignored unless `matchCase`. Only titles the replacement changed are written, so an
// untitled photo in which nothing matched stays untitled.
class FindReplaceStringTask : public QObject, public StringTask {
    Q_OBJECT
public:
    explicit FindReplaceStringTask(QObject* parent = nullptr);

    const QString& findString() const { return m_findString; }
    void setFindString(const QString& text);
    const QString& replaceString() const { return m_replaceString; }
    void setReplaceString(const QString& text);
    bool matchCase() const { return m_matchCase; }
    void setMatchCase(bool matchCase);

    // The title (else original file name) with the replacements made; none when the photo has neither.
    std::optional<QString> newTitle(const TokenAsset& asset) const;

    AssetContext makeContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata, qint64 index, qint64 count,
                             RunningContextPtr runningContext) const override;
    std::optional<QString> string(const AssetContext& context) const override;
    bool writesTitle(const TokenAsset& asset, const QString& title) const override;

    // All three keys, always written and all required.
    QJsonObject toJson() const;
    static std::unique_ptr<FindReplaceStringTask> fromJson(const QJsonObject& json);

signals:
    void findStringChanged();
    void replaceStringChanged();
    void matchCaseChanged();

private:
    static std::optional<QString> currentTitle(const TokenAsset& asset);

    QString m_findString;
    QString m_replaceString;
    bool m_matchCase = false;
};
