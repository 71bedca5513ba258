#pragma once
// Reference counting shared by views and bitmaps: a new object holds one reference; forget
// drops one and deletes the object at zero. Thread: the user-interface thread.

#include <cstdint>
#include <type_traits>

namespace VSTGUI
{

class CBaseObject
{
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : references(1) {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    void remember() { ++references; }
    void forget()
    {
        if (--references == 0)
            delete this;
    }
    int32_t getNbReference() const { return references; }

private:
    int32_t references = 1;
};

// Makes slot hold object: remembers the new one, forgets the old one. False when it already
// held it.
template <class T> bool exchangeReference(T*& slot, std::type_identity_t<T>* object)
{
    if (object == slot)
        return false;
    if (object != nullptr)
        object->remember();
    if (slot != nullptr)
        slot->forget();
    slot = object;
    return true;
}

} // namespace VSTGUI
