#pragma once

#include <functional>
#include <utility>

// Sending one message for every element of a list, as the auto-selection rules do when they mark
// the members of a group one by one.
//
// Change notices delivered on the main thread while a worker waits (will-change / did-change of a
// key) belong to the model objects themselves: see DQObservable::willChangeValueForKeyOnMainThread
// and didChangeValueForKeyOnMainThread in platform/DQObservable.h.
class DQObjectAdditions
{
public:
    DQObjectAdditions() = delete;

    // Calls receiver->member(element) (or receiver.member(element)) once per element, in order.
    // The list must not change while this runs.
    template<typename Receiver, typename Member, typename List>
    static void performSelector(Receiver &&receiver, Member member, const List &withArray)
    {
        for (const auto &element : withArray)
            std::invoke(member, receiver, element);
    }

    // Calls the callable once per element, in order.
    template<typename Callable, typename List>
    static void performSelector(Callable &&callable, const List &withArray)
    {
        for (const auto &element : withArray)
            std::invoke(callable, element);
    }
};
