#pragma once

#include "app/tests/journeys/Journeys.h"

#include "library/LibraryTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QDialog;

// Steps and checks that several journeys share.

// Empty when `seen` is `wanted`, else a line that says what was seen.
QString differs(const QString& what, const QVariant& seen, const QVariant& wanted);
// The license agreement shows once; closed, the sidebar shows the demo albums.
JourneyStep start();
// A click on the album's row in the sidebar: the grid and the header show the album.
JourneyStep chooseAlbum(const QString& title);
// The photos' identifiers, for a later step (also after a restart).
QStringList identifiers(const AssetList& photos);
// A click on the first row and Ctrl-clicks on the others; the photos are remembered as "selected".
JourneyStep selectRows(std::vector<int> rows);
AssetList memoPhotos(const JourneyMemo& memo, const QString& key);

// The batch title sheet, and the library's titles of the remembered photos.
QDialog* titleSheet(JourneyDriver& d);
QStringList titlesOf(const JourneyMemo& memo, const QString& key);
JourneyStep openTitleSheet();
// The format [title, " - ", counter "000"] entered in the sheet's token field; the sample shows the first photo so.
JourneyStep enterTitleAndCounterFormat();
JourneyStep okWritesNumberedTitles(int count);
JourneyStep undoRestoresTitles(int count);

// The journeys through the track-log and title sheets (SheetJourneys.cpp).
std::vector<Journey> sheetJourneys();
