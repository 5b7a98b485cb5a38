#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Binary property lists written object by object, for shapes no writer makes: each object's bytes in order, the
// first one the top object; references are one byte.
std::string binaryPlist(const std::vector<std::string>& objects);
// A few hundred bytes that the property-list library would build into 2^depth nodes: arrays that each refer twice
// to the next one, ending in an integer.
std::string doublingPlist(int depth);
// An array that holds itself.
std::string cyclicPlist();
// A chain of arrays of one element each, `depth` levels deep: a tree, only deep.
std::string deepPlist(int depth);
// An array of `count` references to one data object of `size` bytes.
std::string sharedDataPlist(int count, int size);
