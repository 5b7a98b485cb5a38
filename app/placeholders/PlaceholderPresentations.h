#pragma once

// Stand-ins for the viewer's presentations whose own controllers are not built yet: the master side as a plain
// list of the collection's photos, the detail side as the selected photo (single) or the first two (compare).
// Each real presentation replaces its registration when it lands.
void registerPlaceholderPresentations();
