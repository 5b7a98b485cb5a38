#pragma once

#include "library/AssetSelection.h"
#include "viewer/MainViewerCommands.h"

#include <memory>
#include <optional>

class MainViewerControlPanes;
class MainViewerMenus;
class MainViewerPresentations;
class MainViewerViewController;
class QAction;
namespace MainViewerValidation {
struct State;
}

// The viewer's answer when a menu opens, the toolbar refreshes or a key equivalent is about to fire: a snapshot of
// its state goes through the validation rules (MainViewerValidation), and the result is put on the item. It reads
// the viewer's collection, selection and focus, which presentation and control pane are shown, and hands the menus
// the submenus they fill.
class MainViewerValidator {
public:
    MainViewerValidator(MainViewerViewController& viewer, MainViewerMenus& menus,
                        const MainViewerPresentations& presentations, const MainViewerControlPanes& controlPanes);

    // Registers the filter item's receiver and adopts the sort and filter menus.
    void install(const MainViewerCommands::AddHandler& addHandler);
    MainViewerValidation::State validationState();
    // `kind` is a MainViewerValidation::ItemKind.
    bool validateItem(QAction* item, int kind);

private:
    std::shared_ptr<const std::optional<AssetSelection>> validationPhotos();

    MainViewerViewController& m_viewer;
    MainViewerMenus& m_menus;
    const MainViewerPresentations& m_presentations;
    const MainViewerControlPanes& m_controlPanes;
    // The action photos while one round of validation runs (a menu opening, the toolbar refreshing).
    std::shared_ptr<const std::optional<AssetSelection>> m_validationPhotos;
};
