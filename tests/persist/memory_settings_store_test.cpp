/*
 * Runs the shared store cases against the in-memory store, then checks how a subkey becomes a read
 * path. A leading "@" sends a read to the classes root, which this store does not serve.
 */
#include "persist/memory_settings_store.h"

#include "support/settings_store_cases.h"

namespace {

std::unique_ptr<SettingsStore> MakeMemoryStore() { return std::make_unique<MemorySettingsStore>(); }

const StoreBackend kMemory{"Memory", MakeMemoryStore};

}  // namespace

KIV_INSTANTIATE_STORE_CASES(Memory, kMemory);

TEST(FormReadPath, ProductKeyOneCharacterAndClassesRoot) {
  struct Case {
    std::u16string_view subkey;
    bool classesRoot;
    std::u16string_view relative;
  };
  const std::u16string longName = u"@" + std::u16string(300, u'k');
  // An empty or one-character subkey reads the product key itself. The "@" is stripped and the
  // rest cut to 255 characters, so 300 letters after it become 255.
  for (const Case& c :
       {Case{u"", false, u""}, Case{u"X", false, u""}, Case{u"SS\\Options", false, u"SS\\Options"},
        Case{u"@", true, u""}, Case{u"@.kiv", true, u".kiv"},
        Case{longName, true, std::u16string_view(longName).substr(1, 255)}}) {
    const ReadPath path = FormReadPath(c.subkey);
    EXPECT_EQ(path.classesRoot, c.classesRoot);
    EXPECT_TRUE(path.relative == c.relative);
  }
  EXPECT_TRUE(JoinKeyPath(kProductKey, u"SS\\Color") ==
              u"Software\\Brindlewick\\Kiv Mandelbrot\\SS\\Color");
  EXPECT_TRUE(JoinKeyPath(kProductKey, u"") == kProductKey);
}

TEST(MemorySettingsStore, ClassesRootPathsNeverOpen) {
  MemorySettingsStore store;
  WriteRegDword(store, u"@x", u"V", 1);  // the write side takes "@" literally
  unsigned char buffer[4];
  std::uint32_t size = sizeof buffer;
  // The write made a key literally named "@x", but the read looks in the classes root, finds
  // nothing and leaves size at 4.
  EXPECT_EQ(store.ReadRegValue(u"@x", u"V", buffer, size), kReadNone);
  EXPECT_EQ(size, 4u);
}
