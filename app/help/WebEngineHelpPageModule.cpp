// The entry point of the help page module (see HelpPageModule.h): the only symbol the program looks up in it.

#include "app/help/WebEngineHelpPage.h"

extern "C" Q_DECL_EXPORT HelpPage* morvaneMakeHelpPage()
{
    return new WebEngineHelpPage;
}
