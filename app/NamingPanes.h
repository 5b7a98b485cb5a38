#pragma once

// Puts the batch title sheet into the viewer: its "Change Titles…" command opens the sheet for its action photos.
void registerNamingPanes();
