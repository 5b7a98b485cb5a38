/*
 * Gives fixed answers for a move that does not happen: running it does nothing, and only the
 * suppression flag is read, from the user defaults.
 */
#include "platform/services/MoveToApplicationsPrompt.h"

#include "platform/defaults/UserDefaults.h"

void MoveToApplicationsPrompt::run(const QString&)
{
}

bool MoveToApplicationsPrompt::isMoveInProgress()
{
    return false;
}

bool MoveToApplicationsPrompt::isSuppressed()
{
    return UserDefaults::standard().boolForKey(suppressedKey());
}

const QString& MoveToApplicationsPrompt::suppressedKey()
{
    static const QString key = QStringLiteral("moveToApplicationsPromptSuppressed");
    return key;
}
