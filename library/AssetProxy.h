#pragma once

#include "platform/photos/PHAsset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

#include "platform/core/UndoManager.h"

// A bindable stand-in for one photo, for the inspector's fields: its title can be set, through the gateway's
// undoable title change; every other key is answered by the photo. An absent title is an invalid QVariant.
class AssetProxy : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant title READ titleValue WRITE setTitleValue NOTIFY titleChanged)
    Q_PROPERTY(QVariant cachedTitle READ cachedTitleValue WRITE setCachedTitleValue NOTIFY cachedTitleChanged)
    Q_PROPERTY(QVariant originalFilename READ originalFilenameValue NOTIFY originalFilenameChanged)
public:
    AssetProxy(PHAssetPtr asset, UndoManager* undoManager, QObject* parent = nullptr);

    const PHAssetPtr& asset() const { return m_asset; }
    UndoManager* undoManager() const { return m_undoManager; }

    // The photo's stored title; setting it is setting cachedTitle.
    std::optional<QString> title() const;
    void setTitle(const std::optional<QString>& title) { setCachedTitle(title); }
    // The title this program set last, else the photo's display title.
    std::optional<QString> cachedTitle() const;
    // One undoable "Rename" of this photo; none clears the title.
    void setCachedTitle(const std::optional<QString>& title);
    std::optional<QString> originalFilename() const;

    // Any key: the three above, else the photo's own answer.
    QVariant value(const QString& key) const;

signals:
    void titleChanged();
    void cachedTitleChanged();
    void originalFilenameChanged();

private:
    QVariant titleValue() const;
    void setTitleValue(const QVariant& value);
    QVariant cachedTitleValue() const;
    void setCachedTitleValue(const QVariant& value);
    QVariant originalFilenameValue() const;

    PHAssetPtr m_asset;
    QPointer<UndoManager> m_undoManager;
};
