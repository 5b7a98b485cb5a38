#pragma once

#include "viewer/sidebar/MainSidebarItem.h"

#include <QAbstractItemModel>

#include <functional>
#include <optional>

class UndoManager;

// The outline's data: model indexes point at sidebar items. Before the first load there are no rows; then the
// three groups, or the privacy placeholder alone. A library change replaces a row's children with granular
// inserts, removals and moves of the same item objects, so the view keeps its selection and expansion.
class MainSidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        RowKindRole = Qt::UserRole + 1, // RowKind
        SymbolRole,                     // the icon's symbol name; empty for an album's key photo
        CollectionIdentifierRole,       // the value's local identifier
    };
    enum class RowKind { Privacy, Header, Data };

    explicit MainSidebarModel(QObject* parent = nullptr);
    ~MainSidebarModel() override;

    const std::optional<MainSidebarItemList>& topLevelItems() const { return m_topLevelItems; }
    // Replaces the whole tree (a load); the only reset.
    void setTopLevelItems(std::optional<MainSidebarItemList> items);

    MainSidebarItem* itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const MainSidebarItem* item) const;

    // Gives the row the children in `children` (its current items reused where present), telling the view
    // row by row; then tells it that the row and its children may show other titles.
    void replaceChildren(MainSidebarFetchedSidebarItem* item, MainSidebarItemList children);

    // Drops go through the library's undoable operations with this undo manager (read at drop time).
    void setUndoManagerProvider(std::function<UndoManager*()> provider) { m_undoManagerProvider = std::move(provider); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

signals:
    // An edited title; the sidebar decides what it does with it.
    void titleEdited(MainSidebarItem* item, const QString& title);

private:
    const MainSidebarItemList* childrenOf(const QModelIndex& parent) const;

    std::optional<MainSidebarItemList> m_topLevelItems;
    std::function<UndoManager*()> m_undoManagerProvider;
};

// The icon of a collection's row: symbol name (empty: the album's key photo) and accessible description.
struct MainSidebarSymbol {
    QString name;
    QString description;
};
MainSidebarSymbol sidebarSymbol(const PHCollection& collection);
