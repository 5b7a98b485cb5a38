#pragma once

#include "library/LibraryTypes.h"

#include <QString>

#include <optional>

class MainViewerViewController;

// Switching one keyword on the action photos (the keyword hot keys): off when every photo carries it, else on; and
// the notice that tells what changed.
class MainViewerKeywordSwitching {
public:
    MainViewerKeywordSwitching() = delete;

    static bool applyKeyword(MainViewerViewController& viewer, const std::optional<QString>& title);
    static void showKeywordChangeNotice(MainViewerViewController& viewer, const QString& keywordTitle, bool added,
                                        qsizetype count);
    static QString keywordChangeNoticeSubtitle(bool added, qsizetype count);
};
