#include "itemviews/grid/PhotoGridKeyInput.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridKeys.h"
#include "platform/actions/KeyFlags.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

PhotoGridKeyInput::PhotoGridKeyInput(PhotoGridCollectionView& view) : m_view(view) { }

bool PhotoGridKeyInput::keyPress(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & KeyFlags::kModifiers);
    const bool hotKey = plain && m_view.isHotKey(*event);
    switch (classifyGridKey(event->key(), event->modifiers(), hotKey)) {
    case PhotoGridKeyAction::ShowSingle: {
        if (const std::optional<int> first = AssetCollectionItemModel::firstSelectedRow(m_view.selectionModel()))
            emit m_view.showSingleRequested(*first);
        event->accept();
        return true;
    }
    case PhotoGridKeyAction::DeletePhotos:
        emit m_view.deletePhotosRequested();
        event->accept();
        return true;
    case PhotoGridKeyAction::RemoveAssets:
        emit m_view.removeAssetsRequested();
        event->accept();
        return true;
    case PhotoGridKeyAction::HotKey:
        // Up to the window, whose key-down chain hands it to the keyword hot keys.
        event->ignore();
        return true;
    case PhotoGridKeyAction::TypeSelect:
        if (event->text().isEmpty() || !event->text().at(0).isPrint()) {
            event->ignore();
            return true;
        }
        m_view.keyboardSearch(event->text());
        event->accept();
        return true;
    case PhotoGridKeyAction::Inherited:
        break;
    }
    switch (event->key()) {
    case Qt::Key_Home: m_view.scrollToBeginningOfDocument(); event->accept(); return true;
    case Qt::Key_End: m_view.scrollToEndOfDocument(); event->accept(); return true;
    case Qt::Key_PageUp:
        m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        event->accept();
        return true;
    case Qt::Key_PageDown:
        m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        event->accept();
        return true;
    default: break;
    }
    // Shifted characters are not for type-select: they go up like any key the grid does not use.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !event->text().isEmpty()
        && event->text().at(0).isPrint()) {
        event->ignore();
        return true;
    }
    return false;
}

void PhotoGridKeyInput::keyboardSearch(const QString& search)
{
    // Keys typed in quick succession extend one search.
    if (!m_sinceTypedKey.isValid() || m_sinceTypedKey.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceTypedKey.restart();
    m_typed += search;
    if (!m_view.itemModel() || !m_view.selectionModel())
        return;
    const int start = m_view.currentIndex().isValid() ? m_view.currentIndex().row() : 0;
    // A match far away is found off the main thread and selected when the titles have been read.
    QPointer<PhotoGridCollectionView> view(&m_view);
    AssetCollectionItemModel* model = m_view.itemModel();
    model->findRowForTitlePrefix(m_typed, start, [view, model](int row) {
        if (row < 0 || !view || view->itemModel() != model || !view->selectionModel())
            return;
        // Compared as ranges: a million photos selected are one range, not a million rows.
        const QItemSelection before = view->selectionModel()->selection();
        const QModelIndex index = view->itemModel()->index(row);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (view->selectionModel()->selection() != before)
            view->scrollTo(index, QAbstractItemView::EnsureVisible);
    });
}
