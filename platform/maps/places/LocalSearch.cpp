/*
 * Runs a place search in the background and answers on the main thread. start hands a closure to
 * the held runner or the global queue; the closure calls run, then posts the outcome to the main
 * thread. The closure and the LocalSearch share only the State object, through which cancel
 * reaches a search under way.
 */
#include "platform/maps/places/LocalSearch.h"

#include "platform/core/Dispatch.h"
#include "platform/maps/places/PlaceIndex.h"

#include <QCoreApplication>

namespace {

LocalSearch::Runner& heldRunner()
{
    static LocalSearch::Runner runner;
    return runner;
}

} // namespace

void LocalSearch::setRunner(Runner runner)
{
    Q_ASSERT(Dispatch::isMainThread());
    heldRunner() = std::move(runner);
}

LocalSearch::LocalSearch(QString naturalLanguageQuery, std::optional<CoordinateRegion> region)
    : m_query(std::move(naturalLanguageQuery))
    , m_region(region)
{
}

// A search still running keeps its own hold on the state, so it sees this cancellation after the
// object is gone.
LocalSearch::~LocalSearch() { cancel(); }

// Fills exactly one of the two results: the items when something matched, else the error.
void LocalSearch::run(const QString& query, const std::optional<CoordinateRegion>& region,
                      std::optional<std::vector<Placemark>>& mapItems, std::optional<LocalSearchError>& error)
{
    const std::shared_ptr<const PlaceIndex> index = PlaceIndex::shared();
    if (!index) {
        error = LocalSearchError{LocalSearchError::kUnavailableDomain, LocalSearchError::PlaceDataMissing,
                                 QCoreApplication::translate("LocalSearch", "The place data is not available.")};
        return;
    }
    std::vector<Placemark> found = index->search(query, region);
    if (found.empty()) {
        error = LocalSearchError{LocalSearchError::kSearchDomain, LocalSearchError::PlacemarkNotFound,
                                 QCoreApplication::translate("LocalSearch", "No place was found.")};
        return;
    }
    mapItems = std::move(found);
}

void LocalSearch::start(Completion completion)
{
    // A second start is ignored, and its completion is not called.
    if (m_started)
        return;
    m_started = true;
    m_state->searching = true;
    // Captures copies and the shared state, not this, so the object may be destroyed while the
    // search runs.
    auto search = [state = m_state, query = m_query, region = m_region, completion = std::move(completion)] {
        // Shared between both closures, so the inner one can move the results out although its
        // captures are const.
        auto items = std::make_shared<std::optional<std::vector<Placemark>>>();
        auto error = std::make_shared<std::optional<LocalSearchError>>();
        if (!state->cancelled)
            run(query, region, *items, *error);
        // Cancelling is a main-thread act, checked here on the main thread: a cancelled search never answers, also
        // when its answer was already on its way.
        Dispatch::runOnMain([state, items, error, completion] {
            // Cleared before the completion runs, so isSearching is already false inside it.
            state->searching = false;
            if (!state->cancelled)
                completion(std::move(*items), std::move(*error));
        });
    };
    if (const Runner& held = heldRunner())
        held(std::move(search));
    else
        Dispatch::runOnGlobal(std::move(search), Dispatch::Priority::UserInitiated);
}

void LocalSearch::cancel()
{
    m_state->cancelled = true;
    m_state->searching = false;
}

bool LocalSearch::isSearching() const { return m_state->searching; }
