#pragma once
// A process-wide instance created on first use and kept until the process ends.
template <class T>
class Global {
public:
    T* operator->() { return get(); }
    T& operator*() { return *get(); }
    T* get() {
        if (!p_) p_ = new T();
        return p_;
    }
    bool exists() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;  // deliberately never deleted: it lives as long as the process
};
