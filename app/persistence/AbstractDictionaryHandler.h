#pragma once
#include <memory>

#include "app/persistence/Dictionary.h"
#include "engine/core/Component.h"

namespace Larkspur {

// A scene component that wraps one keyed dictionary and leaves filling it to the concrete class.
// A fill may put a new dictionary object in place of the old one, so readers fetch it through
// the handler each time; a dictionary fetched before a fill stays valid but may be emptied.
template <typename TKey, typename TValue>
class AbstractDictionaryHandler : public Engine::Component {
public:
    using DictionaryType = Dictionary<TKey, TValue>;

    // The value under the key (a copy); throws KeyNotFoundError when the key is absent.
    TValue GetValue(const TKey& key) const { return _dictionary->at(key); }
    void SetValue(const TKey& key, TValue value) { _dictionary->Set(key, std::move(value)); }
    bool ContainsKey(const TKey& key) const { return _dictionary->ContainsKey(key); }
    // The dictionary object itself, not a copy.
    std::shared_ptr<DictionaryType> GetDictionary() const { return _dictionary; }

    virtual void FillDictionary() = 0;

protected:
    std::shared_ptr<DictionaryType> _dictionary = std::make_shared<DictionaryType>();
};

}  // namespace Larkspur
