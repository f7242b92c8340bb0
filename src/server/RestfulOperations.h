/*
 * Templates that turn a typed request into a `Send` call and its reply into one of the caller's
 * callbacks. Each operation moves its callbacks into a closure that `Send` runs when the exchange
 * ends, and the closure hands everything to `Dispatch`, which picks the callback by status. The
 * array forms differ in decoding a list and in how they treat status 0. Callbacks may be empty;
 * `Dispatch` tests each before calling it.
 */
#pragma once
// The typed request operations of RestfulManager. Only the files that make requests include this, since it
// brings in the JSON reader.
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "server/RestfulManager.h"
#include "server/Wire.h"

namespace ServerConnection::Restful {

// Calls at most one callback. For example, 403 goes to `failure`; 500 is logged and goes to
// `onUnhandled`; 0 goes to `failure` on a one-record operation but to `onUnhandled` on an array
// one.
template <typename T>
void RestfulManager::Dispatch(const std::string& route, Exchange exchange, bool arrayOperation,
                              const Success<T>& success, const Failure& failure, const Failure& onUnhandled) {
    const std::int32_t status = exchange.status;
    if (status == 200) {
        std::string error;
        auto data = Wire::Decode<T>(exchange.body, &error);
        if (!data) {
            DecodeFailed(route, error);
            // The `Ok` code with the raw body tells the caller that the reply came but didn't
            // decode.
            if (onUnhandled) Guard(route, [&] { onUnhandled({ResponseCode::Ok, std::move(exchange.body)}); });
            return;
        }
        if (success) Guard(route, [&] { success({status, std::move(*data), std::move(exchange.body)}); });
        return;
    }
    const bool reachesFailure = status == 400 || status == 403 || status == 404 || (status == 0 && !arrayOperation);
    if (!reachesFailure) ReportUnhandled(route, status);
    const Failure& target = reachesFailure ? failure : onUnhandled;
    if (target) Guard(route, [&] { target({static_cast<ResponseCode>(status), std::move(exchange.body)}); });
}

// Not a coroutine itself: the request is sent during the call, and the returned task only waits
// for `done`. The flag is set after `Dispatch` whatever the outcome, so the task ends on failure
// too.
template <typename T>
engine::Task<> RestfulManager::Get(const std::string& route, Success<T> success, Failure failure, bool useBaicAuth,
                                   bool lockGame, Failure onUnhandled) {
    auto done = std::make_shared<bool>(false);
    Send("GET", route, {}, useBaicAuth, lockGame,
         [route, done, success = std::move(success), failure = std::move(failure),
          onUnhandled = std::move(onUnhandled)](Exchange exchange) {
             Dispatch<T>(route, std::move(exchange), false, success, failure, onUnhandled);
             *done = true;
         });
    return AwaitDone(done);
}

template <typename T>
void RestfulManager::GetArray(const std::string& route, Success<std::vector<T>> success, Failure failure,
                              bool useBaicAuth, bool lockGame, Failure onUnhandled) {
    Send("GET", route, {}, useBaicAuth, lockGame,
         [route, success = std::move(success), failure = std::move(failure),
          onUnhandled = std::move(onUnhandled)](Exchange exchange) {
             Dispatch<std::vector<T>>(route, std::move(exchange), true, success, failure, onUnhandled);
         });
}

// The body is encoded before `Send` is called, so the caller's object needs to live only for the
// length of this call.
template <typename T, typename B>
void RestfulManager::Post(const B& body, const std::string& route, Success<T> success, Failure failure,
                          bool useBaicAuth, bool lockGame, Failure onUnhandled) {
    Send("POST", route, Wire::Encode(body), useBaicAuth, lockGame,
         [route, success = std::move(success), failure = std::move(failure), onUnhandled = std::move(onUnhandled)](
             Exchange exchange) { Dispatch<T>(route, std::move(exchange), false, success, failure, onUnhandled); });
}

template <typename T, typename B>
void RestfulManager::PostArray(const B& body, const std::string& route, Success<std::vector<T>> success,
                               Failure failure, bool useBaicAuth, bool lockGame, Failure onUnhandled) {
    Send("POST", route, Wire::Encode(body), useBaicAuth, lockGame,
         [route, success = std::move(success), failure = std::move(failure),
          onUnhandled = std::move(onUnhandled)](Exchange exchange) {
             // Comes before `Dispatch`, which takes the body by move.
             engine::log::Info("{}", exchange.body); // rewards: the array replies carry no secret
             Dispatch<std::vector<T>>(route, std::move(exchange), true, success, failure, onUnhandled);
         });
}

} // namespace ServerConnection::Restful
