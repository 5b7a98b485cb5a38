#pragma once

#include "library/LibraryTypes.h"
#include "naming/tasks/StringTask.h"

#include <QVariantMap>

// The new titles of a batch: the task evaluated for every photo, in the batch's order (a photo's position is its
// counter index), with one running context for the whole pass, over the photos as the library has them now.
namespace BatchTitleComputation {

using Titles = AssetMap<QString>;
using Metadata = AssetMap<QVariantMap>;

// One entry per photo, keyed by the batch's own photo objects; a task that yields no title gives "". The photos
// whose titles the task writes go to `written`, in batch order, when it is given.
Titles computeTitles(const StringTask& task, const AssetList& assets, const Metadata& metadata = {},
                     AssetList* written = nullptr);

} // namespace BatchTitleComputation
