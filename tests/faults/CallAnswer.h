#pragma once
// What a call answers about its own success: its bool, or true for a call that answers nothing
// (it cannot say that it failed).
#include <type_traits>
#include <utility>

template <class F>
bool CallAnswer(F&& f) {
    if constexpr (std::is_void_v<decltype(std::forward<F>(f)())>) {
        std::forward<F>(f)();
        return true;
    } else {
        return std::forward<F>(f)();
    }
}
