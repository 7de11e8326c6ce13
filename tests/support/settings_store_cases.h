#pragma once
// One table of store and catalogue cases, run against every backend: the
// memory store everywhere, the settings file on Linux and the registry under
// wine. A backend test file instantiates the suites with a factory that gives
// an empty store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "persist/settings_store.h"

struct StoreBackend {
  const char* name;
  // A store with nothing in it. Called once per test.
  std::unique_ptr<SettingsStore> (*make)();
};

inline void PrintTo(const StoreBackend& backend, std::ostream* os) { *os << backend.name; }

class StoreCases : public testing::TestWithParam<StoreBackend> {
 protected:
  void SetUp() override { store = GetParam().make(); }
  std::unique_ptr<SettingsStore> store;
};

class CatalogueCases : public StoreCases {};
// The location queue's slots kept in the store (tests/search).
class QueueStoreCases : public StoreCases {};

#define KIV_INSTANTIATE_STORE_CASES(Prefix, Backend)                                       \
  INSTANTIATE_TEST_SUITE_P(Prefix, StoreCases, testing::Values(Backend),                   \
                           [](const auto& info) { return std::string(info.param.name); }); \
  INSTANTIATE_TEST_SUITE_P(Prefix, CatalogueCases, testing::Values(Backend),               \
                           [](const auto& info) { return std::string(info.param.name); }); \
  INSTANTIATE_TEST_SUITE_P(Prefix, QueueStoreCases, testing::Values(Backend),              \
                           [](const auto& info) { return std::string(info.param.name); })

// The text stored under a name, or "<none>" when it is not a string.
std::u16string StoredString(SettingsStore& store, std::u16string_view subkey,
                            std::u16string_view name);
std::string Narrow(std::u16string_view text);

struct Palette;
// The stored wave parameters of two palettes, compared exactly (their tables
// are not compared).
testing::AssertionResult SamePaletteParameters(const Palette& a, const Palette& b);
