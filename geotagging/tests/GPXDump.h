#pragma once

#include "geotagging/GPXParser.h"

#include <string>

// A readable text of a reader's results, so that fixtures state their expected records in a few lines.
std::string dumpPoint(const GPXPoint& point);
std::string dumpTracks(const std::vector<GPXTrack>& tracks);
std::string dumpKeys(const GPXValueKeySet& keys);
std::string dumpParser(const GPXParser& parser);

// Parses `xml` as if it were the file at `path`.
bool parseText(GPXParser& parser, const std::string& xml);
