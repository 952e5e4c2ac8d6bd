#pragma once

#include <memory>
#include <string>

namespace tw {

// Base of everything the engine creates and destroys. A Ref to an object reads as null
// once the object is gone, so game code never holds a dangling pointer.
class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<char> LifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_;
};

// A non-owning reference to an engine object (a GameObject or a component).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }

    void Reset(T* object = nullptr) {
        ptr_ = object;
        if (object)
            life_ = static_cast<const Object*>(object)->LifeToken();
        else
            life_.reset();
    }
    Ref& operator=(T* object) {
        Reset(object);
        return *this;
    }

    T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace tw
