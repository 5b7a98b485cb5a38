#pragma once

class PHCollection;

// Whether a fetched collection is one the user works with by name: an album, a shared album, the photo stream or a
// user smart album, or a plain folder. The sidebar shows these; the album menus offer them.
bool isSidebarCollection(const PHCollection& collection);
