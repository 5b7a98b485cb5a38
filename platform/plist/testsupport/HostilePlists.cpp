/*
 * Assembles binary property lists from raw object bytes. Each builder lays out its objects so that
 * the index in the vector is the number other objects refer to, and binaryPlist adds the header,
 * the offset table and the trailer around them. Nothing is checked, which is what makes the odd
 * shapes possible.
 */
#include "platform/plist/testsupport/HostilePlists.h"

std::string binaryPlist(const std::vector<std::string>& objects) {
    std::string bytes = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(bytes.size());
        bytes += object;
    }
    const uint64_t table = bytes.size();
    // Four bytes per offset, highest first: 300 is written as 0, 0, 1, 44.
    for (uint64_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char(offset >> shift & 0xff));
    // Bytes 16 to 23, the number of the top object, stay zero, which makes the first object the
    // top one.
    std::string trailer(32, '\0');
    trailer[6] = 4;  // offsets of four bytes
    trailer[7] = 1;  // references of one byte
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = char(uint64_t(objects.size()) >> (56 - 8 * i) & 0xff);
        trailer[24 + i] = char(table >> (56 - 8 * i) & 0xff);
    }
    return bytes + trailer;
}

namespace {

// An array marker with its count (below 15) and one-byte references.
std::string array(const std::vector<int>& references) {
    // The low four bits hold the count; 15 there would mean that the count follows separately.
    std::string object(1, char(0xa0 | references.size()));
    for (int reference : references)
        object.push_back(char(reference));
    return object;
}

// A one-byte integer object of value 1.
const std::string kInteger("\x10\x01", 2);

} // namespace

// References are one byte, so the depth must stay at 255 or below. Depth 2 gives three objects and
// four integers once unfolded.
std::string doublingPlist(int depth) {
    std::vector<std::string> objects;
    for (int i = 0; i < depth; ++i)
        objects.push_back(array({i + 1, i + 1}));
    objects.push_back(kInteger);
    return binaryPlist(objects);
}

std::string cyclicPlist() { return binaryPlist({array({0})}); }

std::string deepPlist(int depth) {
    std::vector<std::string> objects;
    for (int i = 0; i < depth - 1; ++i)
        objects.push_back(array({i + 1}));
    objects.push_back(kInteger);
    return binaryPlist(objects);
}

// Both numbers are written in two bytes and must stay below 65536: 40000 becomes 0x9c 0x40.
std::string sharedDataPlist(int count, int size) {
    // An array longer than 14 gives its count as a following two-byte integer object.
    std::string top("\xaf\x11", 2);
    top.push_back(char(count >> 8 & 0xff));
    top.push_back(char(count & 0xff));
    top += std::string(size_t(count), '\x01');
    std::string data("\x4f\x11", 2);
    data.push_back(char(size >> 8 & 0xff));
    data.push_back(char(size & 0xff));
    data += std::string(size_t(size), 'd');
    return binaryPlist({top, data});
}
