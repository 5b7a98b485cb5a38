#pragma once

// The viewer's presentations: the thumbnail grid, and stand-ins for those whose own controllers are not built yet
// (the list as a plain list of the collection's photos, the detail side as the selected photo, or the first two
// for compare). The keyword pane is a named placeholder; the location pane is the real one. Each real presentation or pane replaces its
// registration when it lands.
void registerPlaceholderPresentations();
