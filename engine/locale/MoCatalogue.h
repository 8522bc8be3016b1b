#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

// A gettext catalogue (.mo) read whole, for a C library that has no gettext of its own (the
// browser build): the texts, texts in context ("context\x04text") and plural forms, chosen by
// the catalogue's own Plural-Forms expression.
class MoCatalogue {
public:
    // The catalogue in these bytes; nullptr when they are not one.
    static std::unique_ptr<MoCatalogue> Read(std::string_view bytes);

    // The translation of a text, or nullptr when the catalogue has none.
    const char* Find(std::string_view key) const;
    // The form for n of a text with a plural, or nullptr.
    const char* FindPlural(std::string_view singular, unsigned long n) const;
    // The index of the plural form for n (0 when the catalogue names no expression).
    unsigned long PluralIndex(unsigned long n) const;
    std::size_t size() const { return texts_.size(); }
    // The texts it translates (in context: "context\x04text"), and whether one has plural forms.
    std::vector<std::string> Keys() const;
    bool IsPlural(std::string_view key) const;

private:
    struct Node;
    struct Entry {
        std::vector<std::string> forms;
        bool plural = false;
    };
    std::unordered_map<std::string, Entry> texts_;
    std::shared_ptr<const Node> plural_;
    unsigned long forms_ = 2;
};

}  // namespace Engine
