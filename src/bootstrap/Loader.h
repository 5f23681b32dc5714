#pragma once

#include "bootstrap/BaseInit.h"
#include "bootstrap/ILoaderView.h"
#include "platform/engine/Log.h"
#include "platform/rx/Observable.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Tavrin::Base::Framework::Loader::Domain {

namespace LoaderDetail {
// "<type>: <message>" of the error, for the log.
std::string DescribeError(const std::exception_ptr& error);
// The error's message alone.
std::string ErrorMessage(const std::exception_ptr& error);
} // namespace LoaderDetail

// Shows the registry's loading indicator while a subscription to a stream is alive.
class Loader {
public:
    Loader() = delete;

    // Every subscription makes one Begin (before the source starts) and one End (on completion,
    // error or disposal, whichever comes first).
    template <class T>
    static Platform::Rx::Observable<T> ShowLoading(Platform::Rx::Observable<T> source) {
        return ShowLoadingWith(Bootstrap::BaseInit::LoaderView(), std::move(source));
    }

    // The same with a given indicator (null: the source unchanged).
    template <class T>
    static Platform::Rx::Observable<T> ShowLoadingWith(const std::shared_ptr<ILoaderView>& view,
                                                       Platform::Rx::Observable<T> source) {
        if (!view) {
            return source;
        }
        auto prepared = view->Setup(std::move(source));
        return Platform::Rx::Create<T>([view, prepared](Platform::Rx::Observer<T> observer) {
            auto ended = std::make_shared<std::atomic<bool>>(false);
            auto end = [view, ended] {
                if (!ended->exchange(true)) {
                    view->End();
                }
            };
            view->Begin();
            auto subscription = prepared.Subscribe([observer](const T& value) { observer.OnNext(value); },
                                                   [observer, end](std::exception_ptr error) {
                                                       end();
                                                       observer.OnError(std::move(error));
                                                   },
                                                   [observer, end] {
                                                       end();
                                                       observer.OnCompleted();
                                                   });
            return Platform::Rx::Disposable::Create([subscription, end] {
                subscription.Dispose();
                end();
            });
        });
    }

    // As ShowLoading; an error is logged, handed to onError as its message, and the stream then
    // completes: the subscriber never sees the error.
    template <class T>
    static Platform::Rx::Observable<T>
    ShowLoadingAndHandleErrors(Platform::Rx::Observable<T> source,
                               std::function<void(const std::string&)> onError) {
        return HandleErrors(ShowLoading(std::move(source)), std::move(onError));
    }

    template <class T>
    static Platform::Rx::Observable<T>
    ShowLoadingAndHandleErrorsWith(const std::shared_ptr<ILoaderView>& view,
                                   Platform::Rx::Observable<T> source,
                                   std::function<void(const std::string&)> onError) {
        return HandleErrors(ShowLoadingWith(view, std::move(source)), std::move(onError));
    }

private:
    template <class T>
    static Platform::Rx::Observable<T> HandleErrors(Platform::Rx::Observable<T> shown,
                                                    std::function<void(const std::string&)> onError) {
        return Platform::Rx::Create<T>([shown, onError](Platform::Rx::Observer<T> observer) {
            return shown.Subscribe([observer](const T& value) { observer.OnNext(value); },
                                   [observer, onError](std::exception_ptr error) {
                                       Platform::Runtime::Log::Error(
                                           "ShowLoadingAndHandleErrors: Calling error handler for " +
                                           LoaderDetail::DescribeError(error));
                                       if (onError) {
                                           onError(LoaderDetail::ErrorMessage(error));
                                       }
                                       observer.OnCompleted();
                                   },
                                   [observer] { observer.OnCompleted(); });
        });
    }
};

} // namespace Tavrin::Base::Framework::Loader::Domain
