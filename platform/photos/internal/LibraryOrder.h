#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PhotosInternal {

class FetchResultData;
class LibraryCore;
class SqlConnection;
struct FetchQuery;

// The library's photos in date order (not in the trash, the library's own, oldest first, then by row): read once
// per opening and shared by every fetch over them: the sidebar's library, the viewer's, and each filter of them,
// which keeps the rows of the list that the indexes name. Kept current from the change details of a result that
// shares it, else from the commits since it was read; read again only when those cannot tell.
class LibraryOrder {
public:
    struct Snapshot {
        std::shared_ptr<const std::vector<qint64>> ids;
        qint64 generation = -1; // the commit count it was read or brought up to date at
    };

    // The list as of the library's current commit count; nullopt with the message on a database error.
    std::optional<Snapshot> current(LibraryCore& core, SqlConnection& db, QString* error = nullptr);
    // A result that shared the list had its change details worked out: the list after the change is theirs.
    void advance(const FetchResultData& before, const FetchResultData& after);

    // How often the whole list was read from the database (tests).
    int wholeReads() const { return m_wholeReads.load(); }
    // Libraries with at least this many rows have their list read in parts at once (tests make it small; zero or
    // less sets it back).
    static void setPartedReadFromForTesting(qint64 rows);

    // The query the list answers (the whole library, no conditions).
    static std::shared_ptr<const FetchQuery> query();

private:
    std::mutex m_mutex;
    Snapshot m_snapshot;
    std::atomic<int> m_wholeReads{0};
};

// The rows an asset query finds when it is the library order under conditions, in that order, and the commit
// count they are current at; nullopt when the query is another (or a database error): it runs as SQL then.
std::optional<LibraryOrder::Snapshot> answerFromLibraryOrder(LibraryCore& core, SqlConnection& db,
                                                              const FetchQuery& query);

} // namespace PhotosInternal
