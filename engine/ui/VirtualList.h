#pragma once
#include <cstddef>
#include <vector>

namespace Engine {

class Object;

// A list that holds more items than it builds: only those in view (and a margin) exist as
// objects, reused as it scrolls. Automation counts and finds items through it.
class VirtualList {
public:
    virtual ~VirtualList() = default;
    // How many items the list holds.
    virtual int ItemCount() const = 0;
    // The items built now, active, in list order.
    virtual std::vector<Object*> BuiltItems() const = 0;
    // Scrolls so that the item at the index is built and in view.
    virtual void BringIntoView(int index) = 0;
    // The index of the item a built object shows now, or -1 for an object that is none of them.
    virtual int IndexOf(const Object& item) const = 0;

protected:
    // IndexOf for a list whose built objects (references, in order) show the items from `first` on.
    template <typename Refs>
    static int IndexAmong(const Refs& built, int first, const Object& item) {
        if (first < 0) return -1;
        for (std::size_t i = 0; i < built.size(); ++i)
            if (built[i].get() == &item && item.activeSelf()) return first + static_cast<int>(i);
        return -1;
    }
};

}  // namespace Engine
