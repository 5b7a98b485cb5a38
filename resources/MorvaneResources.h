#pragma once

// The application's bundled resources (":/UserDefaults.plist", ":/Info.plist", ":/KeywordPalettes.plist",
// ":/icons/<symbol>.svg"). Call before the first use; calling again does nothing.
namespace MorvaneResources {
void initialize();
}
