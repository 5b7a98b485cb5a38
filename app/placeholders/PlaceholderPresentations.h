#pragma once

// The viewer's presentations: the thumbnail grid, the single photo and compare views, and a stand-in for the list
// (a plain list of the collection's photos). The keyword and location panes are named placeholders. Each real presentation or pane replaces its
// registration when it lands.
void registerPlaceholderPresentations();
