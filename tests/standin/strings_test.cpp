/*
 * Follows a string resource from the choice of language to the bytes in the caller's buffer.
 * ResourceLanguage reads the locale variables, FindString picks UTF-16 text for an id and
 * language, and AnsiText encodes it within a byte limit; the LoadStringA tests check the combined
 * result on a loaded module. The environment is shared by the whole process, so tests that depend
 * on it hold a ScopedLocale while they call.
 */
#include "platform/standin/string_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "frame/host_contract.h"
#include "platform/standin/res_file.h"
#include "platform/standin/standin.h"
#include "tests/standin/test_files.h"

namespace {

// Sets the locale variables for one test and restores them afterwards.
class ScopedLocale {
public:
    // A null argument unsets its variable, while "" sets it to empty. All three are replaced, so
    // the locale of the machine running the tests cannot affect a case.
    ScopedLocale(const char* lcAll, const char* lcMessages, const char* lang) {
        const char* values[] = {lcAll, lcMessages, lang};
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            // The text is copied because a later setenv or unsetenv may invalidate the pointer
            // from getenv. An empty optional keeps "was unset" apart from "was empty", so the
            // destructor restores either state exactly.
            saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(kNames[i], values[i]);
        }
    }
    ~ScopedLocale() {
        for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

private:
    static void Set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

// "色特徴抽出" in code page 932, as iconv -t CP932 gives it.
const std::string kJapaneseTitle = "\x90\x46\x93\xc1\x92\xa5\x92\x8a\x8f\x6f";

// The order is LC_ALL, LC_MESSAGES, LANG, and the first non-empty value decides alone. With "C" in
// LC_ALL the search ends at 1033, although both other variables ask for Japanese.
TEST(Strings, LanguageFollowsTheFirstLocaleVariableThatIsSet) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint16_t expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, 1033},
        {nullptr, nullptr, "ja_JP.UTF-8", 1041},
        {nullptr, nullptr, "en_US.UTF-8", 1033},
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", 1041},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", 1033},
        {"ja", nullptr, "C", 1041},
        {"", "", "ja_JP.eucJP", 1041},  // empty counts as not set
        {nullptr, nullptr, "jp_JP", 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lcAll ? c.lcAll : "-") << " "
                                        << (c.lcMessages ? c.lcMessages : "-") << " "
                                        << (c.lang ? c.lang : "-"));
        ScopedLocale locale(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(standin::ResourceLanguage(), c.expected);
    }
}

// An id maps to block id / 16 + 1 and slot id % 16. Id 500 is block 32, slot 4, and 65535 is block
// 4096, slot 15. An empty slot gives nullopt just as a missing block does: id 16 is slot 0 of
// block 2, which exists because id 17 is found there.
TEST(Strings, FindsStringsInTheBlockTheLoaderPicks) {
    const auto resources = ReadFileBytes(FIXTURE_RES);
    struct Case {
        uint32_t id;
        uint16_t language;
        std::optional<std::u16string> expected;
    } cases[] = {
        {1, 1033, u"One"},
        {1, 1041, u"一"},
        {2, 1041, u"ｱ"},
        {17, 1033, u"Seventeen"},  // block 2, slot 1
        {65535, 1033, u"Last"},    // the last slot of the last block
        {100, 1041, u"English only"},
        {200, 1033, u"Neutral only"},
        {500, 1041, u"Neutral"},
        {500, 1033, u"English"},
        {300, 1041, u"Nur Deutsch"},
        // The language is chosen per block: English block 1 exists, so its
        // empty slot 2 hides the Japanese string 2.
        {2, 1033, std::nullopt},
        {16, 1033, std::nullopt},
        {0, 1033, std::nullopt},
        {4000, 1033, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.language);
        EXPECT_EQ(standin::FindString(resources, c.id, c.language), c.expected);
    }
}

// The limit counts bytes and leaves out any terminator. Each character of the Japanese title takes
// two bytes in code page 932, so 9 bytes hold four characters, or 8 bytes, and 1 byte holds none.
// A character the code page lacks becomes a single '?'.
TEST(Strings, AnsiTextNeverSplitsACharacter) {
    struct Case {
        std::u16string text;
        int codePage;
        size_t maxBytes;
        std::string expected;
    } cases[] = {
        {u"色特徴抽出", 932, 100, kJapaneseTitle},
        {u"色特徴抽出", 932, 10, kJapaneseTitle},
        {u"色特徴抽出", 932, 9, kJapaneseTitle.substr(0, 8)},
        {u"色特徴抽出", 932, 3, kJapaneseTitle.substr(0, 2)},
        {u"色特徴抽出", 932, 1, ""},
        {u"ｱ色", 932, 2, "\xb1"},  // a single-byte katakana, then no room
        {u"ｷｬﾝｾﾙ", 932, 10, "\xb7\xac\xdd\xbe\xd9"},
        {u"Café", 1252, 10, "Caf\xe9"},
        {u"Café", 1252, 3, "Caf"},
        {u"Color Characterize", 1252, 5, "Color"},
        {u"色 A", 1252, 10, "? A"},
        {u"x\U0001F600y", 932, 10, "x?y"},  // a surrogate pair is one character
        {u"x\xD800y", 1252, 10, "x?y"},      // a lone surrogate too
        {u"", 932, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << "/" << c.maxBytes << "/" << c.expected);
        EXPECT_EQ(standin::AnsiText(c.text, c.codePage, c.maxBytes), c.expected);
    }
}

// Frees the module when the scope ends, so a failed ASSERT that leaves the test early still
// releases it.
struct LoadedModule {
    HMODULE module = LoadLibraryA(ORMEL_01_MODULE);
    ~LoadedModule() { FreeLibrary(module); }
};

// Here bufferMax includes the terminator, unlike the limit of AnsiText, while the returned length
// excludes it. The 18-byte English title needs 19; with 18 it loses its last letter. For the
// 10-byte Japanese title a size of 10 leaves 9 bytes for text, which hold four whole characters.
TEST(Strings, LoadStringAGivesTheTitleOfColorCharacterize) {
    LoadedModule loaded;
    ASSERT_NE(loaded.module, nullptr);
    struct Case {
        const char* lang;
        int bufferMax;
        std::string expected;
    } cases[] = {
        {"en_US.UTF-8", 24, "Color Characterize"},
        {"en_US.UTF-8", 19, "Color Characterize"},
        {"en_US.UTF-8", 18, "Color Characteriz"},
        {"en_US.UTF-8", 6, "Color"},
        {"en_US.UTF-8", 1, ""},
        {"ja_JP.UTF-8", 24, kJapaneseTitle},
        {"ja_JP.UTF-8", 11, kJapaneseTitle},
        {"ja_JP.UTF-8", 10, kJapaneseTitle.substr(0, 8)},
        {"ja_JP.UTF-8", 4, kJapaneseTitle.substr(0, 2)},
        {"ja_JP.UTF-8", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << "/" << c.bufferMax);
        ScopedLocale locale(nullptr, nullptr, c.lang);
        std::string buffer(32, 'x');
        EXPECT_EQ(LoadStringA(loaded.module, 1, buffer.data(), c.bufferMax), int(c.expected.size()));
        // Compares the text, its terminator and one byte more. That last byte must still be the
        // 'x' filled in above, which shows that nothing was written past the terminator.
        EXPECT_EQ(buffer.substr(0, c.expected.size() + 2), c.expected + '\0' + 'x');
    }
}

TEST(Strings, PluginCodeLoadsItsTitleThroughItsOwnInstance) {
    ScopedLocale locale(nullptr, nullptr, "ja_JP.UTF-8");
    LoadedModule loaded;
    // The operand of decltype is not evaluated, so this borrows only the declared signature and
    // needs no FilterGetTitle linked into the test; the code called is the module's export.
    const auto getTitle =
        reinterpret_cast<decltype(&FilterGetTitle)>(GetProcAddress(loaded.module, "FilterGetTitle"));
    ASSERT_NE(getTitle, nullptr);
    char title[256] = {};
    int32_t hasOptions = -1;
    int32_t kind = -1;
    EXPECT_EQ(getTitle(0, title, &hasOptions, &kind), 1);
    EXPECT_EQ(std::string(title), kJapaneseTitle);
}

// A size of zero or less has no room even for a terminator, so the buffer stays untouched. With
// room, a failed lookup also returns 0 but writes a terminator at the start.
TEST(Strings, LoadStringALeavesOrClearsTheBufferAsWindowsDoes) {
    LoadedModule loaded;
    std::string buffer(8, 'x');
    // No room at all: nothing is written.
    EXPECT_EQ(LoadStringA(loaded.module, 1, buffer.data(), 0), 0);
    EXPECT_EQ(LoadStringA(loaded.module, 1, buffer.data(), -5), 0);
    EXPECT_EQ(buffer, "xxxxxxxx");
    // A missing string, or a handle that names no module: an empty string.
    EXPECT_EQ(LoadStringA(loaded.module, 2, buffer.data(), 8), 0);
    // The explicit length is needed: without it the string would end at the leading zero and be
    // empty.
    EXPECT_EQ(buffer, std::string("\0xxxxxxx", 8));
    // The buffer already starts with a zero from the previous call, so it is refilled to show that
    // the next call writes its own.
    buffer.assign(8, 'x');
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer.data(), 8), 0);
    EXPECT_EQ(buffer, std::string("\0xxxxxxx", 8));
}

}  // namespace
