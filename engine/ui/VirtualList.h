#pragma once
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
};

}  // namespace Engine
