#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace tw {

// A process-wide service (the store, the clock, the sound device, analytics, ads...): one rule
// for all of them. `T::Current()` is the installed one, or `T::Fallback()` (a null stand-in
// that does nothing harmful) while none is, so a caller never checks for null. Installing does
// not take ownership; a service destroyed while installed uninstalls itself, so Current()
// never dangles. A `Service<T>::Scope` (or a `ServiceScopes`) ends an installation by putting
// back what was installed before; scopes nest, and end in reverse order.
//
// T derives from Service<T> and declares `static T& Fallback();`. The pointer is atomic, since
// background threads (the log, the analytics writer) may read a service while the main thread
// installs one; installing and removing themselves happen on the main thread, at start and exit.
template <class T>
class Service {
public:
    static T& Current() {
        Service* installed = slot().load(std::memory_order_acquire);
        return installed ? static_cast<T&>(*installed) : T::Fallback();
    }
    static bool Installed() { return slot().load(std::memory_order_acquire) != nullptr; }

    // Installs `service` (null: the fallback) and returns what was installed before.
    static T* Install(T* service) {
        return static_cast<T*>(slot().exchange(service, std::memory_order_acq_rel));
    }

    // Installs on construction; on destruction puts back what was installed before.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(T* service) : previous_(Install(service)) {}
        ~Scope() { Install(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* previous_;
    };

protected:
    Service() = default;
    ~Service() {
        Service* self = this;
        slot().compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }

private:
    // The base's address, so the destructor can compare it after the derived part is gone.
    static std::atomic<Service*>& slot() {
        static std::atomic<Service*> installed{nullptr};
        return installed;
    }
};

// Several installations as one guard: each `Install` takes effect at once, and destruction
// (or `Clear`) removes them in reverse order, so a service installed later, which may use an
// earlier one while it shuts down, goes first.
class ServiceScopes {
public:
    ServiceScopes() = default;
    ServiceScopes(const ServiceScopes&) = delete;
    ServiceScopes& operator=(const ServiceScopes&) = delete;
    ~ServiceScopes() { Clear(); }

    template <class T>
    T* Install(T* service) {
        scopes_.push_back(std::make_unique<Holder<T>>(service));
        return service;
    }
    // Installs a service the guard owns: it is removed, then destroyed, in its turn.
    template <class T, class Impl>
    Impl* Install(std::unique_ptr<Impl> owned) {
        Impl* service = owned.get();
        scopes_.push_back(std::make_unique<OwningHolder<T, Impl>>(std::move(owned)));
        return service;
    }

    void Clear() {
        while (!scopes_.empty()) scopes_.pop_back();
    }

private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T>
    struct Holder final : Base {
        explicit Holder(T* service) : scope(service) {}
        typename Service<T>::Scope scope;
    };
    template <class T, class Impl>
    struct OwningHolder final : Base {
        explicit OwningHolder(std::unique_ptr<Impl> s) : owned(std::move(s)), scope(owned.get()) {}
        // Members go in reverse: the installation ends before the service is destroyed.
        std::unique_ptr<Impl> owned;
        typename Service<T>::Scope scope;
    };
    std::vector<std::unique_ptr<Base>> scopes_;
};

}  // namespace tw
