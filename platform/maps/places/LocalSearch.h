#pragma once

#include "platform/maps/places/Placemark.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Why a place search gave nothing: the place data could not be reached (the domain a search popup shows as an
// error row), or the search found no place.
struct LocalSearchError {
    static inline const QString kUnavailableDomain = QStringLiteral("PlaceDataUnavailable");
    static inline const QString kSearchDomain = QStringLiteral("PlaceSearch");
    enum Code { PlaceDataMissing = 1, PlacemarkNotFound = 4 };

    QString domain;
    int code = 0;
    QString localizedDescription;
};

// One place search over the bundled places, run off the main thread; the completion comes on the main thread,
// unless the search was cancelled first. A search runs once.
class LocalSearch {
public:
    using Completion =
        std::function<void(std::optional<std::vector<Placemark>> mapItems, std::optional<LocalSearchError> error)>;

    LocalSearch(QString naturalLanguageQuery, std::optional<CoordinateRegion> region);
    ~LocalSearch();

    void start(Completion completion);
    void cancel();
    bool isSearching() const;

    // The search itself, on the calling thread (what start runs in the background).
    static void run(const QString& query, const std::optional<CoordinateRegion>& region,
                    std::optional<std::vector<Placemark>>& mapItems, std::optional<LocalSearchError>& error);

    // Where started searches run: the global queue, unless a test holds them back to answer them in an order of its
    // own (main thread only; an empty runner restores the queue). A held search still answers on the main thread.
    using Runner = std::function<void(std::function<void()> search)>;
    static void setRunner(Runner runner);

private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> searching{false};
    };
    QString m_query;
    std::optional<CoordinateRegion> m_region;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    bool m_started = false;
};
