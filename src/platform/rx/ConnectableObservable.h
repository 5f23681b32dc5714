/*
 * Shares one source subscription among many subscribers through an inner subject. Connect() pipes
 * the source into the subject, while RefCount() drives the same connection by counting
 * subscribers: the first one connects and the last one to leave disconnects. Both work on a shared
 * Core, whose mutex guards the connection and the count but is released before the source, the
 * subject or a Dispose() is called.
 */
#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace Platform::Rx {

// A hot view of a source: subscribers attach to an inner subject and the source is subscribed
// once, by Connect(). Copies share one connection.
template <class T>
class ConnectableObservable : public ObservableBase<T, ConnectableObservable<T>> {
public:
    explicit ConnectableObservable(Observable<T> source) : core(std::make_shared<Core>(std::move(source))) {}

    // Subscribes the source (once while connected); disposing the result disconnects, and a
    // later Connect() subscribes the source again.
    Disposable Connect() const { return Core::Connect(core); }

    // Connected while it has at least one subscriber.
    Observable<T> RefCount() const { return Observable<T>(RefCounted{core}); }

    template <class O>
    void SubscribeCore(O observer) const {
        core->subject.SubscribeCore(std::move(observer));
    }

private:
    struct Core {
        explicit Core(Observable<T> sourceIn) : source(std::move(sourceIn)) {}

        Observable<T> source;
        Subject<T> subject;
        std::mutex mutex;
        std::shared_ptr<SubscriptionState> connection;
        // Counts subscribers that came through RefCount() only. Those attached directly to the
        // connectable don't hold the connection open.
        std::size_t subscribers = 0;

        static Disposable Connect(const std::shared_ptr<Core>& self) {
            std::shared_ptr<SubscriptionState> current;
            {
                std::lock_guard lock(self->mutex);
                if (self->connection && !self->connection->IsDisposed()) {
                    return Disposable(self->connection);
                }
                current = SubscriptionState::Make();
                // Stored before the source is subscribed, so a Connect() racing with this one
                // returns the same connection instead of subscribing a second time.
                self->connection = current;
            }
            // The lock is already released here: a source may emit while being subscribed, and a
            // handler that then calls Connect() or drops its subscription would need the same
            // non-recursive mutex. The lambdas capture the subject rather than self, so they don't
            // keep Core alive.
            auto subject = self->subject;
            self->source.SubscribeCore(
                Detail::LambdaSink<T, std::function<void(const T&)>, std::function<void(std::exception_ptr)>,
                                   std::function<void()>>(
                    current, [subject](const T& value) { subject.OnNext(value); },
                    [subject](std::exception_ptr error) { subject.OnError(std::move(error)); },
                    [subject] { subject.OnCompleted(); }));
            return Disposable(current);
        }
    };

    struct RefCounted : ObservableBase<T, RefCounted> {
        std::shared_ptr<Core> core;
        explicit RefCounted(std::shared_ptr<Core> coreIn) : core(std::move(coreIn)) {}

        template <class O>
        void SubscribeCore(O observer) const {
            auto state = observer.State();
            bool first = false;
            {
                std::lock_guard lock(core->mutex);
                first = ++core->subscribers == 1;
            }
            // Ends with the subscription (disposal or its terminal event).
            state->Add(Disposable::Create([core = core] {
                std::shared_ptr<SubscriptionState> connection;
                {
                    std::lock_guard lock(core->mutex);
                    // With two subscribers, the first to leave brings the count to 1 and returns;
                    // the second brings it to 0 and takes the connection, to dispose it outside
                    // the lock.
                    if (--core->subscribers != 0) {
                        return;
                    }
                    connection = core->connection;
                }
                if (connection) {
                    connection->Dispose();
                }
            }));
            // Attach before connecting: a source such as Return(5) emits during Connect(), and a
            // subscriber attached afterwards would miss the 5.
            core->subject.SubscribeCore(std::move(observer));
            // If the subscriber has already ended, its teardown has run and found no connection to
            // dispose. Connecting now would leave the source running with nobody counted to stop
            // it.
            if (first && !state->IsDisposed()) {
                Core::Connect(core);
            }
        }
    };

    std::shared_ptr<Core> core;
};

} // namespace Platform::Rx
