#pragma once

// The viewer's presentations: the thumbnail grid, and stand-ins for those whose own controllers are not built yet
// (the list as a plain list of the collection's photos, the detail side as the selected photo, or the first two
// for compare). The location pane is a named placeholder. Each real presentation or pane replaces its
// registration when it lands.
void registerPlaceholderPresentations();
