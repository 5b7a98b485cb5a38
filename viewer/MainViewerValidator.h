#pragma once

#include "library/AssetSelection.h"

#include <memory>
#include <optional>

class MainViewerViewController;
class QAction;
namespace MainViewerValidation {
struct State;
}

// The viewer's answer when a menu opens, the toolbar refreshes or a key equivalent is about to fire: a snapshot of
// its state goes through the validation rules (MainViewerValidation), and the result is put on the item.
class MainViewerValidator {
public:
    explicit MainViewerValidator(MainViewerViewController& viewer);

    // Registers the filter item's receiver and adopts the sort and filter menus.
    void install();
    MainViewerValidation::State validationState();
    // `kind` is a MainViewerValidation::ItemKind.
    bool validateItem(QAction* item, int kind);

private:
    std::shared_ptr<const std::optional<AssetSelection>> validationPhotos();

    MainViewerViewController& m_viewer;
    // The action photos while one round of validation runs (a menu opening, the toolbar refreshing).
    std::shared_ptr<const std::optional<AssetSelection>> m_validationPhotos;
};
