#pragma once

#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"

#include <QObject>

#include <memory>

// Holds the fetch of every keyword of the library and follows the library's changes to it: `changed` is emitted
// on the main thread with the fetch after the change, while the library's notification thread waits (so nothing
// here may wait for that thread). The library holds its observer weakly; leaving unregisters it.
class LibraryKeywordsFollower : public QObject {
    Q_OBJECT
public:
    explicit LibraryKeywordsFollower(QObject* parent = nullptr);
    ~LibraryKeywordsFollower() override;

    // Registers with the gateway's library and fetches; false when there is no library.
    bool start();
    bool isStarted() const { return bool(m_observer); }
    const PHFetchResult<PHKeyword>& keywordsFetchResult() const { return m_result; }

signals:
    void changed();

protected:
    // The library's keywords as they are now.
    virtual PHFetchResult<PHKeyword> readKeywords() const;

private:
    class Observer;
    PHFetchResult<PHKeyword> m_result;
    std::shared_ptr<Observer> m_observer;
};
