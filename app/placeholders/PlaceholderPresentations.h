#pragma once

// The viewer's presentations: the thumbnail grid and the list, and stand-ins for those whose own controllers are
// not built yet (the detail side as the selected photo, or the first two for compare). The location pane is a named
// placeholder. Each real presentation or pane replaces its registration when it lands.
void registerPlaceholderPresentations();
