#pragma once

// Puts the keyword pieces into the viewer: the palette pane below the photos (its change notices shown by the
// viewer) and the keyword hot keys on the main window's key-down chain, applying keywords through the viewer.
void registerKeywordPanes();
