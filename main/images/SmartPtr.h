#ifndef SMARTPTR_H
#define SMARTPTR_H

#include <QtCore/QAtomicInt>

// Base of every object shared through SmartPtr: an intrusive reference count that is changed
// atomically, because pictures are taken and dropped on pool threads and on the GUI thread.
class RefCounting
{
public:
    RefCounting() : refCount(0) {}
    // A copy is a new object: it starts without holders.
    RefCounting(const RefCounting&) : refCount(0) {}
    RefCounting& operator=(const RefCounting&) { return *this; }
    virtual ~RefCounting() {}

    void addReference() const { refCount.ref(); }
    // True when the caller released the last reference.
    bool releaseReference() const { return !refCount.deref(); }
    int referenceCount() const { return refCount.loadAcquire(); }

private:
    mutable QAtomicInt refCount;
};

// Intrusive counting pointer.  The holder that brings the count to 0 deletes the object
// through its virtual destructor.  A null pointer is allowed everywhere.  Assignment takes the
// new reference before it releases the old one, so self-assignment never frees the object.
template <class T>
class SmartPtr
{
public:
    SmartPtr() : ptr(nullptr) {}
    SmartPtr(T* p) : ptr(p) { if (ptr) ptr->addReference(); }
    SmartPtr(const SmartPtr& other) : ptr(other.ptr) { if (ptr) ptr->addReference(); }
    SmartPtr(SmartPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    template <class U>
    SmartPtr(const SmartPtr<U>& other) : ptr(other.get()) { if (ptr) ptr->addReference(); }
    ~SmartPtr() { release(ptr); }

    SmartPtr& operator=(const SmartPtr& other) { return assign(other.ptr); }
    SmartPtr& operator=(T* p) { return assign(p); }
    SmartPtr& operator=(SmartPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            release(old);
        }
        return *this;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    bool isNull() const { return ptr == nullptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator!() const { return ptr == nullptr; }

    bool operator==(const SmartPtr& other) const { return ptr == other.ptr; }
    bool operator!=(const SmartPtr& other) const { return ptr != other.ptr; }
    bool operator==(const T* p) const { return ptr == p; }
    bool operator!=(const T* p) const { return ptr != p; }
    bool operator<(const SmartPtr& other) const { return ptr < other.ptr; }

private:
    SmartPtr& assign(T* p)
    {
        if (p)
            p->addReference();   // new reference first: safe for p == ptr
        T* old = ptr;
        ptr = p;
        release(old);
        return *this;
    }
    static void release(T* p)
    {
        if (p && p->releaseReference())
            delete p;
    }

    T* ptr;
};

#endif // SMARTPTR_H
