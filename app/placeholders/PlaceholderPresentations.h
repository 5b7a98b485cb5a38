#pragma once

// The viewer's presentations: the thumbnail grid, the list, the single photo and compare views. The location pane is
// a named placeholder until its own controller lands.
void registerPlaceholderPresentations();
