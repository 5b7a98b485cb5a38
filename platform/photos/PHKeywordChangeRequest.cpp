/*
 * Turns keyword edits into closures recorded on the current change block; each does its SQL on the
 * ChangeTransaction it is given. A closure carries the keyword's identifier, not its row, so the
 * setters work the same on a keyword the block is still creating as on one fetched earlier. It
 * returns false when a lookup or statement fails, and otherwise adds the rows it wrote to the
 * transaction's touched sets.
 */
#include "platform/photos/PHKeywordChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/RequestSupport.h"
#include "platform/photos/internal/Sql.h"

using namespace PhotosInternal;

PHKeywordChangeRequest::PHKeywordChangeRequest(std::shared_ptr<ChangeBlock> block, QString keyword,
                                               PHObjectPlaceholderPtr placeholder)
    : m_block(std::move(block)), m_keyword(std::move(keyword)), m_placeholder(std::move(placeholder))
{
}

// The uuid is made here, not by the insert, so the placeholder and the request can name the
// keyword before its row exists. The row starts with its uuid alone; title and shortcut come
// through the setters.
std::shared_ptr<PHKeywordChangeRequest> PHKeywordChangeRequest::creationRequestForKeyword()
{
    auto block = blockFor("creating a keyword");
    if (!block)
        return nullptr;
    const QString uuid = newUuid();
    auto placeholder = std::make_shared<const PHObjectPlaceholder>(uuid + kKeywordSuffix, PHObjectKind::Keyword, block->core());
    block->record([uuid](ChangeTransaction& t) {
        auto q = t.db.prepare("INSERT INTO keyword (uuid) VALUES (?)");
        q.bind(1, uuid);
        if (!q.exec())
            return t.failFromDatabase();
        t.touched.keywords.insert(t.db.lastInsertRowId());
        return true;
    });
    return std::make_shared<PHKeywordChangeRequest>(block, placeholder->localIdentifier(), placeholder);
}

std::shared_ptr<PHKeywordChangeRequest> PHKeywordChangeRequest::changeRequest(const PHKeyword& keyword)
{
    auto block = blockFor("a keyword change request", &keyword);
    if (!block)
        return nullptr;
    return std::make_shared<PHKeywordChangeRequest>(block, keyword.localIdentifier(), nullptr);
}

// `sql` must take the value as parameter 1 and the row as parameter 2. The closure keeps only the
// pointer, so the text has to outlive it, as a string literal does.
static void updateKeyword(const std::shared_ptr<ChangeBlock>& block, const QString& keyword, const char* sql,
                          const std::optional<QString>& value)
{
    block->record([keyword, sql, value](ChangeTransaction& t) {
        const qint64 row = t.rowOfIdentifier(keyword, PHObjectKind::Keyword);
        if (row == 0)
            return false;
        auto q = t.db.prepare(sql);
        q.bind(1, value).bind(2, row);
        if (!q.exec())
            return t.failFromDatabase();
        t.touched.keywords.insert(row);
        return true;
    });
}

void PHKeywordChangeRequest::setTitle(const std::optional<QString>& title)
{
    updateKeyword(m_block, m_keyword, "UPDATE keyword SET title = ?, version = version + 1 WHERE id = ?", title);
}

void PHKeywordChangeRequest::setShortcut(const std::optional<QString>& shortcut)
{
    updateKeyword(m_block, m_keyword, "UPDATE keyword SET shortcut = ?, version = version + 1 WHERE id = ?", shortcut);
}

void PHKeywordChangeRequest::deleteKeywords(const std::vector<PHKeywordPtr>& keywords)
{
    auto block = blockFor("deleting keywords");
    if (!block)
        return;
    block->record([identifiers = identifiersOf(keywords)](ChangeTransaction& t) {
        for (const QString& identifier : identifiers) {
            const qint64 row = t.rowOfIdentifier(identifier, PHObjectKind::Keyword);
            if (row == 0)
                return false;
            // The photos that carried it change too.
            auto carriers = t.db.prepare("SELECT asset_id FROM asset_keyword WHERE keyword_id = ?");
            // Read before the DELETE, while the link rows can still tell which photos carried the
            // keyword.
            carriers.bind(1, row);
            while (carriers.next()) {
                t.touched.assets.insert(carriers.int64(0));
                t.touched.assetColumns |= KeywordLinksColumn;
            }
            // Lets go of the finished SELECT before the DELETE runs on the same connection.
            carriers = SqlStatement();
            auto q = t.db.prepare("DELETE FROM keyword WHERE id = ?");
            q.bind(1, row);
            if (!q.exec())
                return t.failFromDatabase();
            // A deleted keyword goes into both sets: as deleted, and as changed.
            t.touched.deletedKeywords.insert(row);
            t.touched.keywords.insert(row);
        }
        return true;
    });
}
