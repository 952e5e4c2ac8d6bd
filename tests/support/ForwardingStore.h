#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prefs/PrefStore.h"

namespace tw::test {

// A store that hands every call to another one, so a test's wrapper overrides only what it
// watches or changes. Every virtual of PrefStore is forwarded, including those with a default
// body: one left out would make each wrapper quietly answer with the base class's default
// (ForwardingStoreTest calls each through the base to catch that).
class ForwardingStore : public PrefStore {
public:
    explicit ForwardingStore(PrefStore& inner) : inner_(&inner) {}
    // Over a memory store of its own.
    ForwardingStore() : owned_(PrefStore::InMemory()), inner_(owned_.get()) {}

    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    int GetInt(std::string_view key, int defaultValue) const override {
        return inner_->GetInt(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        return inner_->GetString(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override { inner_->SetInt(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        inner_->SetString(key, value);
    }
    void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
    void Flush() override { inner_->Flush(); }
    bool FlushAndWait() override { return inner_->FlushAndWait(); }
    void Close() override { inner_->Close(); }
    void Pump() override { inner_->Pump(); }
    bool Loaded() const override { return inner_->Loaded(); }
    bool RetryRead() override { return inner_->RetryRead(); }
    std::string SaveProblem() const override { return inner_->SaveProblem(); }
    std::vector<std::pair<std::string, Value>> Entries() const override {
        return inner_->Entries();
    }

protected:
    PrefStore& Inner() const { return *inner_; }

private:
    std::unique_ptr<PrefStore> owned_;
    PrefStore* inner_;
};

}  // namespace tw::test
