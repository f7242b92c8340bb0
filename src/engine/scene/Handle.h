#pragma once
// A reference to a scene object or component that does not own it and knows when it is gone.
//
// Every object and component holds a life token; a handle keeps a weak reference to it. Get() answers
// nullptr once the target has been destroyed, so a handle can be kept across frames, in tasks and in
// callbacks without dangling.
#include <memory>

namespace engine {

/// Alive while its owner is; subscriptions, tasks and tweens bound to an owner end when it expires.
using LifeToken = std::shared_ptr<const void>;
using WeakLife = std::weak_ptr<const void>;

inline LifeToken MakeLifeToken() { return std::make_shared<char>(0); }

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target, WeakLife life) : target(target), life(std::move(life)) {}

    /// Converts from a handle of a derived type.
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : target(other.Unchecked()), life(other.Life()) {}

    T* Get() const { return target && !life.expired() ? target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Expired() const { return Get() == nullptr; }
    void Reset() { *this = Handle(); }

    /// Same target (both gone counts as the same).
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

    T* Unchecked() const { return target; }
    const WeakLife& Life() const { return life; }

private:
    T* target = nullptr;
    WeakLife life;
};

/// A handle to a derived type, or an empty one when the target is of another type.
template <typename To, typename From>
Handle<To> HandleCast(const Handle<From>& from) {
    auto* cast = dynamic_cast<To*>(from.Get());
    return cast ? Handle<To>(cast, from.Life()) : Handle<To>();
}

} // namespace engine
