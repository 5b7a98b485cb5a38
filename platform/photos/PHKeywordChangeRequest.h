#pragma once

#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHObjectPlaceholder.h"

#include <memory>
#include <optional>
#include <vector>

namespace PhotosInternal {
class ChangeBlock;
}

// Creating, changing and deleting keywords inside a change block. Several keywords may share a title.
class PHKeywordChangeRequest {
public:
    // Null outside a change block.
    static std::shared_ptr<PHKeywordChangeRequest> creationRequestForKeyword();
    static std::shared_ptr<PHKeywordChangeRequest> changeRequest(const PHKeyword& keyword);
    // Deletes the keywords and takes them off every photo that carries them.
    static void deleteKeywords(const std::vector<PHKeywordPtr>& keywords);

    void setTitle(const std::optional<QString>& title);
    void setShortcut(const std::optional<QString>& shortcut);
    // The keyword a creation request makes; null for a change request.
    PHObjectPlaceholderPtr placeholderForCreatedKeyword() const { return m_placeholder; }

    PHKeywordChangeRequest(std::shared_ptr<PhotosInternal::ChangeBlock> block, QString keyword,
                           PHObjectPlaceholderPtr placeholder);

private:
    std::shared_ptr<PhotosInternal::ChangeBlock> m_block;
    QString m_keyword;
    PHObjectPlaceholderPtr m_placeholder;
};
