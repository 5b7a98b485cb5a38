/*
 * A read-only Qt view of a topic tree that is owned elsewhere.
 */
#pragma once

#include <QAbstractItemModel>

class HelpItem;

// The help topics as a tree model; each index points at its HelpItem.
class HelpOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit HelpOutlineModel(const HelpItem* root, QObject* parent = nullptr);

    // Null for an invalid index. The pointer is cast unchecked, so pass only indexes made by this
    // model.
    static const HelpItem* item(const QModelIndex& index);
    QModelIndex indexFor(const HelpItem* item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // Not owned and used without a null check.
    const HelpItem* m_root;
};
