#pragma once

// The viewer's presentations (the thumbnail grid, the list, the single photo and compare views) and its location
// pane.
void registerPlaceholderPresentations();
