#pragma once

#include <QString>

// Stands in for the prompt that offers to move the application into the Applications folder. An installed Linux
// application is never moved, so no move is ever in progress and nothing is asked; the user's refusal keeps its
// defaults key "moveToApplicationsPromptSuppressed".
class MoveToApplicationsPrompt {
public:
    // Offers the move under the given bundle name (for example "Morvane Beta.app").
    static void run(const QString& targetName);
    static bool isMoveInProgress();
    static bool isSuppressed();
    static const QString& suppressedKey();
};
