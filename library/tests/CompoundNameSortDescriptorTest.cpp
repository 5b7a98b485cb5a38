/*
 * Checks comparison by display name: the title if there is one, else the original file name, with
 * nameless photos first. A table of photo pairs is run against a descriptor of each direction.
 */
#include "library/CompoundNameSortDescriptor.h"

#include "platform/photos/PHAsset.h"

#include <gtest/gtest.h>

namespace {

PHAssetPtr photo(std::optional<QString> title, std::optional<QString> filename)
{
    PHAssetRecord record;
    record.title = std::move(title);
    record.originalFilename = std::move(filename);
    return PHAsset::make(record);
}

TEST(CompoundNameSortDescriptorTest, TitleElseFileNameLiterallyNamelessFirst)
{
    const auto zebra = photo(QStringLiteral("Zebra"), QStringLiteral("z.jpg"));
    const auto apple = photo(QStringLiteral("apple"), QStringLiteral("a.jpg"));
    const auto untitled = photo(std::nullopt, QStringLiteral("IMG_1.JPG"));
    const auto nameless = photo(std::nullopt, std::nullopt);
    // Two spellings of the same word, one with a single accented letter and one with a combining
    // accent. They must compare equal although their code units differ.
    const auto composed = photo(QStringLiteral("Caf\u00e9"), std::nullopt);
    const auto decomposed = photo(QStringLiteral("Cafe\u0301"), std::nullopt);
    using R = ComparisonResult;
    // Case is not folded: "Z" sorts before "a". A missing photo compares as equal.
    const struct {
        PHAssetPtr left, right;
        R result;
    } cases[] = {
        {zebra, apple, R::OrderedAscending},      // literal: upper case first
        {apple, zebra, R::OrderedDescending},
        {untitled, zebra, R::OrderedAscending},   // the file name "IMG_1.JPG" stands for the title
        {nameless, untitled, R::OrderedAscending},
        {untitled, nameless, R::OrderedDescending},
        {nameless, nameless, R::OrderedSame},
        {composed, decomposed, R::OrderedSame},
        {zebra, nullptr, R::OrderedSame},
    };
    // Both directions expect the same results, so compare ignores the ascending flag.
    for (bool ascending : {true, false}) {
        const CompoundNameSortDescriptor descriptor(PHSortDescriptor{QStringLiteral("title"), ascending});
        for (const auto& c : cases) {
            EXPECT_EQ(descriptor.compare(c.left.get(), c.right.get()), c.result);
        }
    }
}

} // namespace
