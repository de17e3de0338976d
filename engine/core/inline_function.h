// InlineFunction: a callable wrapper like std::function (callables must be
// copyable; copies copy the callable) that keeps callables of up to
// `Capacity` bytes inside itself. std::function keeps only 16 bytes in place
// and allocates for any lambda that captures a Ref; callbacks stored while
// the game runs (tweens, delayed calls, level outcomes) capture a handle or
// two. Larger callables (a lambda that captures another callback) go to
// pooled blocks (engine/core/block_pool.h), so a steady game does not reach
// the heap for them either.
//
//   InlineFunction<void()> f = [ref, value] { ... };
//   if (f) f();
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/block_pool.h"

namespace engine {

template <typename Signature, size_t Capacity = 48>
class InlineFunction;

template <typename R, typename... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    /// Wraps `callable`; an empty std::function or a null function pointer gives an empty one.
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_copy_constructible_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction(F&& callable) {
        using Stored = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored> ||
                      requires(const Stored& s) { static_cast<bool>(s); }) {
            if (!static_cast<bool>(callable)) return;
        }
        if constexpr (kFitsInside<Stored>) {
            ::new (static_cast<void*>(storage_)) Stored(std::forward<F>(callable));
            ops_ = &kInlineOps<Stored>;
        } else {
            void* block = AllocatePooledBlock(sizeof(Stored));
            try {
                ::new (block) Stored(std::forward<F>(callable));
            } catch (...) {
                FreePooledBlock(block, sizeof(Stored));
                throw;
            }
            *reinterpret_cast<void**>(storage_) = block;
            ops_ = &kOutsideOps<Stored>;
        }
    }

    InlineFunction(const InlineFunction& other) {
        if (!other.ops_) return;
        other.ops_->copy(other.storage_, storage_);
        ops_ = other.ops_;
    }
    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(const InlineFunction& other) {
        if (this != &other) *this = InlineFunction(other);
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_copy_constructible_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction&
    operator=(F&& callable) {
        return *this = InlineFunction(std::forward<F>(callable));
    }
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return ops_ == nullptr; }

    /// Calls the callable; an empty one throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

    /// True when a callable of type F is kept in place.
    template <typename F>
    static constexpr bool kFitsInside =
        sizeof(F) <= Capacity &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

private:
    struct Ops {
        R (*invoke)(void* storage, Args&&... args);
        // Copies the callable in `from` into the empty `to`.
        void (*copy)(const void* from, void* to);
        // Moves the callable from `from` into the empty `to` and leaves `from` empty.
        void (*relocate)(void* from, void* to) noexcept;
        void (*destroy)(void* storage) noexcept;
    };

    template <typename F>
    static F& Outside(void* storage) {
        return *static_cast<F*>(*static_cast<void**>(storage));
    }

    template <typename F>
    static constexpr Ops kInlineOps = {
        [](void* s, Args&&... args) -> R {
            return std::invoke(*static_cast<F*>(s), std::forward<Args>(args)...);
        },
        [](const void* from, void* to) { ::new (to) F(*static_cast<const F*>(from)); },
        [](void* from, void* to) noexcept {
            F* source = static_cast<F*>(from);
            ::new (to) F(std::move(*source));
            source->~F();
        },
        [](void* s) noexcept { static_cast<F*>(s)->~F(); },
    };

    template <typename F>
    static constexpr Ops kOutsideOps = {
        [](void* s, Args&&... args) -> R {
            return std::invoke(Outside<F>(s), std::forward<Args>(args)...);
        },
        [](const void* from, void* to) {
            const F& source = Outside<F>(const_cast<void*>(from));
            void* block = AllocatePooledBlock(sizeof(F));
            try {
                ::new (block) F(source);
            } catch (...) {
                FreePooledBlock(block, sizeof(F));
                throw;
            }
            *static_cast<void**>(to) = block;
        },
        [](void* from, void* to) noexcept {
            *static_cast<void**>(to) = *static_cast<void**>(from);
        },
        [](void* s) noexcept {
            Outside<F>(s).~F();
            FreePooledBlock(*static_cast<void**>(s), sizeof(F));
        },
    };

    void TakeFrom(InlineFunction& other) noexcept {
        if (!other.ops_) return;
        other.ops_->relocate(other.storage_, storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }
    void Reset() noexcept {
        if (!ops_) return;
        const Ops* ops = ops_;
        ops_ = nullptr;
        ops->destroy(storage_);
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity < sizeof(void*) ? sizeof(void*)
                                                                              : Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
