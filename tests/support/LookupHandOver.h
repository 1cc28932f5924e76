#pragma once
// Routes the fake window's feedback event to the lookup dispatch, as the real
// window does, without keeping the session alive.
#include <memory>

#include "lookup/LookupDispatch.h"
#include "model/Session.h"
#include "support/FakeWindow.h"

namespace dp::tests {

inline void RouteFeedbackToLookups(FakeWindow& window, const std::shared_ptr<Session>& session) {
    std::weak_ptr<Session> weak = session;
    window.SetFeedbackHandler([weak](int argument) {
        if (auto s = weak.lock())
            DispatchLookups(s, argument);
    });
}

}  // namespace dp::tests
