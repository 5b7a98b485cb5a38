/*
 * Holds the constant tables from which token kinds, their options and their examples are built.
 * Each catalogue entry ties a type name and a token name to its display text, priority, options
 * and key path; AssetTokenKind copies or points into these strings, and the factory uses the token
 * name as its key. The option arrays are shared between entries, so editing one changes each kind
 * that lists it. The array order matters as well, because an entry without an explicit default
 * takes the first option.
 */
#pragma once

#include <span>

// Every identifier, display name, option, key path and text of the metadata tokens, in one place.
namespace NamingStrings {

// Translation context of the token display names; the English name is the key, the comment goes to translators.
inline constexpr const char* tokenNameContext = "AssetToken";

inline constexpr const char* tokenKey = "token";
inline constexpr const char* optionKey = "option";
inline constexpr const char* textTokenFormatTransformerName = "TextTokenFormatTransformer";

// The trailing space matters, because the type name is printed directly after the prefix.
inline constexpr const char* missingTokenName = "Did not provide a tokenName: ";
inline constexpr const char* missingLocalizedTokenName = "Did not provide a localizedTokenName: ";

inline constexpr int standardPriority = 1;
// Being above standardPriority, this makes the running counters evaluate after the ordinary
// tokens, when the texts of those are already stored.
inline constexpr int runningCounterPriority = 100;

// The running-counter day key and the date kinds' example.
inline constexpr const char* dayPattern = "yyyy-MM-dd";
inline constexpr const char* examplePattern = "yyyy-MM-dd HH:mm:ss";
// Put behind a year such as 2024 it gives "2024-04-01 05:06:07", which fits examplePattern. Its
// one-digit month, day and hour make padded and unpadded options look different.
inline constexpr const char* exampleDaySuffix = "-04-01 05:06:07";

inline constexpr const char* fullFilename = "full";
inline constexpr const char* noExtension = "noextension";
inline constexpr const char* lowerCase = "lower";
inline constexpr const char* upperCase = "upper";

// The full name comes first and is therefore the default.
inline constexpr const char* filenameOptions[] = {fullFilename, noExtension};
inline constexpr const char* extensionOptions[] = {lowerCase, upperCase};
// As number patterns, the zeros give the minimum digits: 7 becomes "7" with "0" and "007" with
// "000", while larger numbers are not cut.
inline constexpr const char* numberPatterns[] = {"0", "00", "000", "0000", "00000"};
// For 2024 these give "24" and "2024". The short form is first, so the year entries name "yyyy" as
// their default.
inline constexpr const char* yearPatterns[] = {"yy", "yyyy"};
// In English, April gives "4", "04", "Apr" and "April".
inline constexpr const char* monthPatterns[] = {"M", "MM", "MMM", "MMMM"};
inline constexpr const char* dayPatterns[] = {"d", "dd"};
// For 05:06 these give "5:06 AM" and "05:06 AM" in English.
inline constexpr const char* timePatterns[] = {"h:mm a", "hh:mm a"};
// For 05:06:07 these give "5:06", "05:06", "05:06:07", "0506" and "050607".
inline constexpr const char* time24Patterns[] = {"H:mm", "HH:mm", "HH:mm:ss", "HHmm", "HHmmss"};

// Identity of one token kind as the catalogue lists it. Options are in menu order.
struct CatalogueEntry {
    // Plain text that the compiler does not compare with the class, so renaming a class means
    // editing it here too.
    const char* typeName;
    // Has to be unique, since a second kind registered under the same name replaces the first.
    // makeToken finds a kind only by this exact text.
    const char* tokenName;
    // Also the lookup key for translations, so a changed wording no longer matches existing ones.
    // An empty text keeps the kind out of the registry.
    const char* displayName;
    // Passed to the translation lookup as the disambiguation, so it is part of the key and not
    // just a note.
    const char* translatorComment;
    int evaluationPriority;
    // A view without ownership; the array behind it has to outlive the entry.
    std::span<const char* const> options;
    const char* keyPath;                 // nullptr for the running counters, which read no key path
    const char* defaultOption = nullptr;  // nullptr: the first option
};

// For entries without options: the kind then has an empty option list and no default.
inline constexpr std::span<const char* const> none{};

inline constexpr CatalogueEntry title{"AssetTitleToken", "title", "Current Title", "Token name: Title",
                                      standardPriority, none, "asset.title"};
// This path reads the title first and the file name second, whereas "asset.title" above has no
// fallback.
inline constexpr CatalogueEntry titleOrFilename{"AssetTitleFilenameToken", "titleOrFilename", "Title or File Name",
                                                "Token name: Title or File Name", standardPriority, none,
                                                "asset.qv_titleOrFilenameNoExtension"};
inline constexpr CatalogueEntry filename{"AssertFilenameToken", "filename", "File Name",
                                         "Token name: Original Filename", standardPriority, filenameOptions,
                                         "asset.qv_originalFilename"};
inline constexpr CatalogueEntry fileExtension{"AssetFileExtensionToken", "fileExtension", "File Extension",
                                              "Token name: Original Extension", standardPriority, extensionOptions,
                                              "asset.qv_fileExtension"};
// Unlike the two running counters, this one reads its number through a key path and has standard
// priority, so its text is ready before theirs.
inline constexpr CatalogueEntry counter{"AssetCounterToken", "counter", "Counter", "Token name: Counter",
                                        standardPriority, numberPatterns, "counter", "000"};
inline constexpr CatalogueEntry creationYear{"AssetCreationYearToken", "creationYear", "Year Created",
                                             "Token name: Year Created", standardPriority, yearPatterns,
                                             "asset.creationDate", "yyyy"};
inline constexpr CatalogueEntry creationMonth{"AssetCreationMonthToken", "creationMonth", "Month Created",
                                              "Token name: Month Created", standardPriority, monthPatterns,
                                              "asset.creationDate", "MM"};
// Without an explicit default the first pattern applies, here "d", so the first of a month is "1".
inline constexpr CatalogueEntry creationDay{"AssetCreationDayToken", "creationDay", "Day Created",
                                            "Token name: Day Created", standardPriority, dayPatterns,
                                            "asset.creationDate"};
inline constexpr CatalogueEntry creationTime{"AssetCreationTimeToken", "creationTime", "Time Created",
                                             "Token name: Time Created", standardPriority, timePatterns,
                                             "asset.creationDate"};
// The default is "H:mm", the first of the 24-hour patterns.
inline constexpr CatalogueEntry creationTime24{"AssetCreationTime24Token", "creationTime24", "Time Created (24h)",
                                               "Token name: Time Created (24h)", standardPriority, time24Patterns,
                                               "asset.creationDate"};
// With a null key path the kind's keyPathReader() stays null, so a caller has to check it before
// use.
inline constexpr CatalogueEntry creationDateCounter{"AssetCreationDateCounterCounter", "creationDateCounter",
                                                    "Creation Date Counter", "Token name: Creation Date Counter",
                                                    runningCounterPriority, numberPatterns, nullptr, "000"};
// The current-date kinds share the pattern arrays of the creation-date kinds and differ in the key
// path, which reads the context's date instead of the photo's.
inline constexpr CatalogueEntry currentYear{"AssetCurrentYearToken", "currentYear", "Current Year",
                                            "Token name: Current Year", standardPriority, yearPatterns, "currentDate", "yyyy"};
inline constexpr CatalogueEntry currentMonth{"AssetCurrentMonthToken", "currentMonth", "Current Month",
                                             "Token name: Current Month", standardPriority, monthPatterns,
                                             "currentDate", "MM"};
inline constexpr CatalogueEntry currentDay{"AssetCurrentDayToken", "currentDay", "Current Day",
                                           "Token name: Current Day", standardPriority, dayPatterns, "currentDate"};
inline constexpr CatalogueEntry currentTime{"AssetCurrentTimeToken", "currentTime", "Current Time",
                                            "Token name: Current Time", standardPriority, timePatterns, "currentDate"};
inline constexpr CatalogueEntry currentTime24{"AssetCurrentTime24Token", "currentTime24", "Current Time (24h)",
                                              "Token name: Current Time (24h)", standardPriority, time24Patterns,
                                              "currentDate"};
inline constexpr CatalogueEntry cameraMake{"AssetCameraMakeToken", "cameraMake", "Camera Make",
                                           "Token name: Camera Make", standardPriority, none,
                                           "asset.photosInfoPanelExtendedProperties.cameraMake"};
inline constexpr CatalogueEntry cameraModel{"AssetCameraModelToken", "cameraModel", "Camera Model",
                                            "Token name: Camera Model", standardPriority, none,
                                            "asset.photosInfoPanelExtendedProperties.cameraModel"};
inline constexpr CatalogueEntry pixelWidth{"AssetPixelWidthToken", "pixelWidth", "Width", "Token name: Width",
                                           standardPriority, none, "asset.pixelWidth"};
inline constexpr CatalogueEntry pixelHeight{"AssetPixelHeightToken", "pixelHeight", "Height", "Token name: Height",
                                            standardPriority, none, "asset.pixelHeight"};
// A computed value: the path ends in the name of the function that multiplies width by height.
inline constexpr CatalogueEntry pixelCount{"AssetPixelCountToken", "pixelCount", "Pixel Count", "Token name: Count",
                                           standardPriority, none, "asset.qv_pixelCount"};
inline constexpr CatalogueEntry customString{"AssetCustomStringToken", "customString", "Custom Name",
                                             "Token name: Custom Name", standardPriority, none, "customString"};
inline constexpr CatalogueEntry location{"AssetLocationToken", "location", "Location", "Token name: Location",
                                         standardPriority, none, "asset.locationNames"};
// Shares the late priority with the creation date counter; between the two, the stable sort keeps
// their order in the format.
inline constexpr CatalogueEntry uniqueCounter{"AssetUniqueCounter", "uniqueCounter", "Unique Counter",
                                              "Token name: Unique Counter", runningCounterPriority, numberPatterns,
                                              nullptr, "000"};

// Examples that show what each option of a kind produces.
inline constexpr const char* titleExample = "Nice View";
// Carries no extension, in line with the fallback that removes it.
inline constexpr const char* titleOrFilenameExample = "IMG_4117";
// Has an extension, so that "full" and "noextension" can show different results.
inline constexpr const char* filenameExample = "IMG_007.JPG";
// Upper case, so that the "lower" option visibly changes it.
inline constexpr const char* fileExtensionExample = "JPG";
inline constexpr const char* cameraMakeExample = "Camera Maker";
inline constexpr const char* cameraModelExample = "Model X";
inline constexpr const char* locationExample[] = {"Harbour Park", "Riverton", "Region", "Country"};
// A single digit, which makes the padding of each number pattern visible.
inline constexpr long long counterExample = 1;
inline constexpr long long pixelWidthExample = 1990;
inline constexpr long long pixelHeightExample = 1440;
// Equals 1990 × 1440, so it has to change together with the two examples above.
inline constexpr long long pixelCountExample = 2865600;

// Between the parts of locationExample it gives "Harbour Park, Riverton, Region, Country".
inline constexpr const char* locationSeparator = ", ";

}  // namespace NamingStrings

// Name presets, string tasks and the batch title change.
namespace NamingStrings {

inline constexpr const char* presetsFileName = "NamePresets.plist";
// The ":/" prefix addresses a resource compiled into the program, which can be read but not
// written.
inline constexpr const char* presetsResourcePath = ":/NamePresets.plist";
inline constexpr const char* brokenFileSuffix = ".broken";
// Identifiers of presets that earlier bundled copies shipped; an upgrade takes them out of the user's file.
inline constexpr const char* retiredPresetIdentifiers[] = {"E06E075D-ECCE-4569-85AE-198B5A8C47BF",
                                                           "25ADC403-CE1E-4FE3-A89F-264991F40AE2"};
// The two type names have to stay different, so that a pasted format can be told from a pasted
// preset row.
inline constexpr const char* presetFormatPasteboardType = "Morvane.NamePresetFormat";
inline constexpr const char* presetRowPasteboardType = "Morvane.NamePreset";

// These keys share the "rename." prefix; a value stored under a key is not found once that key's
// text changes.
inline constexpr const char* renameModeKey = "rename.mode";
inline constexpr const char* renameTextTokenKey = "rename.textToken";
inline constexpr const char* renameFindReplaceKey = "rename.findReplace";

}  // namespace NamingStrings
